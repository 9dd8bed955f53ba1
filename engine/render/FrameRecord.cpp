// A frame's batches and triangles: their bounds and hashes, the covers of its opaque quads, and
// the comparison of two records, a shortest edit script over their triangles (so that only what
// one record lacks counts as changed), less what the covers both records end with paint over.
#include "engine/render/FrameRecord.h"

#include "graphics/images/Image.h"
#include "graphics/images/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Beyond this many edits among the triangles that may match one of the other record, the
// comparison gives up: they are all drawn again.
constexpr int kMaxEdits = 600;

// FNV-1a, 64 bits, taken eight bytes at a time (a triangle's corners are 72 bytes, and every
// frame hashes hundreds of them), the last few one by one.
constexpr std::uint64_t kHashStart = 14695981039346656037ull;
constexpr std::uint64_t kHashPrime = 1099511628211ull;

void HashBytes(std::uint64_t& hash, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= size; i += sizeof(std::uint64_t))
    {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + i, sizeof word);
        hash ^= word;
        hash *= kHashPrime;
        // The high bits of a product reach the low ones only through the shift.
        hash ^= hash >> 29;
    }
    for (; i < size; ++i)
    {
        hash ^= bytes[i];
        hash *= kHashPrime;
    }
}

template <typename T> void HashValue(std::uint64_t& hash, const T& value)
{
    HashBytes(hash, &value, sizeof value);
}

bool SameViewport(const Platform::D3DVIEWPORT7& a, const Platform::D3DVIEWPORT7& b)
{
    return a.dwX == b.dwX && a.dwY == b.dwY && a.dwWidth == b.dwWidth && a.dwHeight == b.dwHeight &&
           a.dvMinZ == b.dvMinZ && a.dvMaxZ == b.dvMaxZ;
}

Vesk::Rect<int> Union(const Vesk::Rect<int>& a, const Vesk::Rect<int>& b)
{
    if (a.width <= 0 || a.height <= 0)
        return b;
    if (b.width <= 0 || b.height <= 0)
        return a;
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return Vesk::Rect<int>(left, top, right - left, bottom - top);
}

bool Empty(const Vesk::Rect<int>& r)
{
    return r.width <= 0 || r.height <= 0;
}

long long AreaOf(const Vesk::Rect<int>& r)
{
    return Empty(r) ? 0 : static_cast<long long>(r.width) * r.height;
}

bool Overlap(const Vesk::Rect<int>& a, const Vesk::Rect<int>& b)
{
    return !Empty(a.Intersection(b));
}

// How many pixels more the union of two areas covers than the two apart.
long long Growth(const Vesk::Rect<int>& a, const Vesk::Rect<int>& b)
{
    return AreaOf(Union(a, b)) - AreaOf(a) - AreaOf(b);
}

// Drawing a record within one more area walks the record again and sets up again every triangle
// that reaches it (of a picture cut into texture pieces, only the pieces that reach it): two
// areas closer than this many pixels' worth are drawn as one. More would join the strips left
// beside a cover across the screen, through text and turned pictures that cost far more a pixel.
constexpr long long kAreaJoinSlack = 2048;
// Beyond this many areas the two whose union adds the least are drawn as one.
constexpr std::size_t kMaxAreas = 8;

// A cover that hides less than this of a rectangle does not cut it into pieces: each piece is one
// more walk through the record when it is drawn.
constexpr long long kCoverWorth = 1024;
// A quad's cover keeps this many pixels off each of its edges, where the corners' rounding to
// the rasterisers' fixed point could put a pixel centre on the other side of an edge.
constexpr int kCoverMargin = 1;

// Hands on the parts of the rectangle that lie outside every cover from the first on, in a few
// rectangles; a cover that hides only a little of it, but not all, is passed over.
template <typename Take>
void Uncovered(const Vesk::Rect<int>& r, const std::vector<Vesk::Rect<int>>& covers, std::size_t first,
               Take&& take)
{
    for (std::size_t i = first; i < covers.size(); ++i)
    {
        const Vesk::Rect<int> hidden = r.Intersection(covers[i]);
        if (Empty(hidden))
            continue;
        if (hidden == r)
            return;
        if (AreaOf(hidden) < kCoverWorth)
            continue;
        const int right = r.x + r.width;
        const int bottom = r.y + r.height;
        const int hiddenRight = hidden.x + hidden.width;
        const int hiddenBottom = hidden.y + hidden.height;
        // Above and below the hidden part, the whole width; beside it, its height.
        const Vesk::Rect<int> pieces[4] = {
            Vesk::Rect<int>(r.x, r.y, r.width, hidden.y - r.y),
            Vesk::Rect<int>(r.x, hiddenBottom, r.width, bottom - hiddenBottom),
            Vesk::Rect<int>(r.x, hidden.y, hidden.x - r.x, hidden.height),
            Vesk::Rect<int>(hiddenRight, hidden.y, right - hiddenRight, hidden.height),
        };
        for (const Vesk::Rect<int>& piece : pieces)
            if (!Empty(piece))
                Uncovered(piece, covers, i + 1, take);
        return;
    }
    take(r);
}

// The changed rectangles, gathered into a few areas that never overlap: a part of a picture drawn
// twice would blend twice.
struct ChangedAreaSet
{
    void Add(Vesk::Rect<int> r)
    {
        if (Empty(r))
            return;
        Absorb(r);
        while (areas.size() > kMaxAreas)
        {
            std::size_t bestI = 0, bestJ = 1;
            long long best = Growth(areas[0], areas[1]);
            for (std::size_t i = 0; i < areas.size(); ++i)
                for (std::size_t j = i + 1; j < areas.size(); ++j)
                    if (const long long g = Growth(areas[i], areas[j]); g < best)
                    {
                        best = g;
                        bestI = i;
                        bestJ = j;
                    }
            const Vesk::Rect<int> joined = Union(areas[bestI], areas[bestJ]);
            areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bestJ));
            areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bestI));
            Absorb(joined);
        }
    }

    // Takes in every area the rectangle meets or lies close to, until it meets none.
    void Absorb(Vesk::Rect<int> r)
    {
        for (bool joined = true; joined;)
        {
            joined = false;
            for (std::size_t i = 0; i < areas.size(); ++i)
            {
                if (Overlap(areas[i], r) || Growth(areas[i], r) <= kAreaJoinSlack)
                {
                    r = Union(areas[i], r);
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(i));
                    joined = true;
                    break;
                }
            }
        }
        areas.push_back(r);
    }

    std::vector<Vesk::Rect<int>> areas;
};

} // namespace

bool FrameRecord::DeviceState::operator==(const DeviceState& other) const
{
    return colorOp == other.colorOp && colorArg1 == other.colorArg1 && colorArg2 == other.colorArg2 &&
           SameViewport(viewport, other.viewport);
}

void FrameRecord::Clear()
{
    mBatches.clear();
    mItems.clear();
    mDeviceCalls.clear();
    mCovers.clear();
    mVertices.clear();
    interrupted = false;
}

namespace
{

// The pixel centres a triangle covers lie within its corners' box; a pixel beyond it on each side
// is kept for the rounding of the corners. Empty for corners that are not numbers.
Vesk::Rect<int> Box(const Vesk::TriVertex* v, int count, float translateX, float translateY)
{
    float minX = v[0].x, minY = v[0].y, maxX = v[0].x, maxY = v[0].y;
    for (int i = 0; i < count; ++i)
    {
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y))
            return Vesk::Rect<int>();
        minX = std::min(minX, v[i].x);
        minY = std::min(minY, v[i].y);
        maxX = std::max(maxX, v[i].x);
        maxY = std::max(maxY, v[i].y);
    }
    auto whole = [](float f) { return static_cast<int>(std::clamp(f, -1.0e8f, 1.0e8f)); };
    const int left = whole(std::floor(minX + translateX)) - 1;
    const int top = whole(std::floor(minY + translateY)) - 1;
    const int right = whole(std::ceil(maxX + translateX)) + 1;
    const int bottom = whole(std::ceil(maxY + translateY)) + 1;
    return Vesk::Rect<int>(left, top, right - left + 1, bottom - top + 1);
}

} // namespace

Vesk::Rect<int> FrameRecord::QuadCover(const Batch& batch, const Vesk::TriVertex* corners,
                                       const Vesk::Rect<int>& reach, Vesk::Rect<int>& opaqueTexels,
                                       bool& opaqueTexelsKnown)
{
    // Every corner at full opacity, on a box.
    float left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
    for (int i = 0; i < 6; ++i)
    {
        const Vesk::TriVertex& c = corners[i];
        if ((c.color >> 24) != 0xFF || !std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.u) ||
            !std::isfinite(c.v))
            return Vesk::Rect<int>();
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
    }
    if (!(left < right) || !(top < bottom))
        return Vesk::Rect<int>();
    // Each triangle takes three of the box's corners (bit 0: right, bit 1: bottom), the texture
    // running straight along the box's sides; the two leave out opposite corners, so they are
    // the two halves of the box on one diagonal.
    float edgeU[2] = {0.0f, 0.0f};
    float edgeV[2] = {0.0f, 0.0f};
    bool seenU[2] = {false, false};
    bool seenV[2] = {false, false};
    int missing[2] = {0, 0};
    for (int t = 0; t < 2; ++t)
    {
        int taken = 0;
        for (int i = 0; i < 3; ++i)
        {
            const Vesk::TriVertex& c = corners[3 * t + i];
            const int column = c.x == left ? 0 : c.x == right ? 1 : -1;
            const int row = c.y == top ? 0 : c.y == bottom ? 1 : -1;
            if (column < 0 || row < 0)
                return Vesk::Rect<int>();
            if ((seenU[column] && edgeU[column] != c.u) || (seenV[row] && edgeV[row] != c.v))
                return Vesk::Rect<int>();
            edgeU[column] = c.u;
            edgeV[row] = c.v;
            seenU[column] = seenV[row] = true;
            taken |= 1 << (column + 2 * row);
        }
        missing[t] = ~taken & 0xF;
        if (missing[t] == 0 || (missing[t] & (missing[t] - 1)) != 0)
            return Vesk::Rect<int>();
    }
    const int leftOut = missing[0] | missing[1];
    if (leftOut != 0b1001 && leftOut != 0b0110)
        return Vesk::Rect<int>();
    if (edgeU[0] == edgeU[1] || edgeV[0] == edgeV[1])
        return Vesk::Rect<int>();

    if (!opaqueTexelsKnown)
    {
        opaqueTexelsKnown = true;
        if (auto* memory = dynamic_cast<Vesk::MemoryImage*>(batch.image))
            opaqueTexels = memory->GetOpaqueArea();
    }
    if (opaqueTexels.width <= 0 || opaqueTexels.height <= 0)
        return Vesk::Rect<int>();

    // The pixel centres inside the box whose samples take only opaque texels: a filtered sample
    // at texel position s mixes the texels on both sides of s - 1/2, a nearest one takes the
    // texel at s, so both are opaque where s lies half a texel inside the opaque texels.
    auto span = [](double from, double to, double edge0, double edge1, int texels, int opaqueFirst,
                   int opaqueCount, int& first, int& last) {
        const double low = (opaqueFirst + 0.5) / texels;
        const double high = (opaqueFirst + opaqueCount - 0.5) / texels;
        const double a = from + (low - edge0) * (to - from) / (edge1 - edge0);
        const double b = from + (high - edge0) * (to - from) / (edge1 - edge0);
        first = static_cast<int>(std::max(std::floor(from) + 1.0, std::ceil(std::min(a, b)))) + kCoverMargin;
        last = static_cast<int>(std::min(std::ceil(to) - 1.0, std::floor(std::max(a, b)))) - kCoverMargin;
    };
    const double x0 = static_cast<double>(left) + batch.translateX;
    const double x1 = static_cast<double>(right) + batch.translateX;
    const double y0 = static_cast<double>(top) + batch.translateY;
    const double y1 = static_cast<double>(bottom) + batch.translateY;
    // Beyond the screen's reach nothing is drawn anyway.
    constexpr double kFar = 1.0e6;
    if (std::fabs(x0) > kFar || std::fabs(x1) > kFar || std::fabs(y0) > kFar || std::fabs(y1) > kFar)
        return Vesk::Rect<int>();
    const int width = batch.image->GetWidth();
    const int height = batch.image->GetHeight();
    if (width <= 0 || height <= 0)
        return Vesk::Rect<int>();
    int firstX = 0, lastX = 0, firstY = 0, lastY = 0;
    span(x0, x1, edgeU[0], edgeU[1], width, opaqueTexels.x, opaqueTexels.width, firstX, lastX);
    span(y0, y1, edgeV[0], edgeV[1], height, opaqueTexels.y, opaqueTexels.height, firstY, lastY);
    if (firstX > lastX || firstY > lastY)
        return Vesk::Rect<int>();
    return Vesk::Rect<int>(firstX, firstY, lastX - firstX + 1, lastY - firstY + 1).Intersection(reach);
}

void FrameRecord::Add(Batch batch, const Vesk::TriVertex* vertices)
{
    batch.firstVertex = static_cast<int>(mVertices.size());
    const int count = batch.triangleCount * 3;
    mVertices.insert(mVertices.end(), vertices, vertices + count);

    // What a batch can reach: within its clip and, on a device, its viewport.
    Vesk::Rect<int> reach = batch.clip;
    if (batch.onDevice)
    {
        const Platform::D3DVIEWPORT7& vp = batch.device.viewport;
        reach =
            reach.Intersection(Vesk::Rect<int>(static_cast<int>(vp.dwX), static_cast<int>(vp.dwY),
                                               static_cast<int>(vp.dwWidth), static_cast<int>(vp.dwHeight)));
    }

    std::uint64_t hash = kHashStart;
    HashValue(hash, batch.image);
    HashValue(hash, batch.imageVersion);
    HashValue(hash, batch.imageSerial);
    HashValue(hash, batch.colorOp);
    HashValue(hash, batch.drawMode);
    HashValue(hash, batch.textureFilter);
    HashValue(hash, batch.color);
    HashValue(hash, batch.translateX);
    HashValue(hash, batch.translateY);
    HashValue(hash, batch.clip.x);
    HashValue(hash, batch.clip.y);
    HashValue(hash, batch.clip.width);
    HashValue(hash, batch.clip.height);
    HashValue(hash, batch.device.colorOp);
    HashValue(hash, batch.device.colorArg1);
    HashValue(hash, batch.device.colorArg2);
    HashValue(hash, batch.device.viewport.dwX);
    HashValue(hash, batch.device.viewport.dwY);
    HashValue(hash, batch.device.viewport.dwWidth);
    HashValue(hash, batch.device.viewport.dwHeight);
    batch.stateHash = hash;

    Vesk::Rect<int> all;
    for (int t = 0; t < batch.triangleCount; ++t)
    {
        Item item;
        item.batch = static_cast<int>(mBatches.size());
        item.firstVertex = batch.firstVertex + 3 * t;
        const Vesk::TriVertex* corners = vertices + 3 * t;
        Vesk::Rect<int> box = Box(corners, 3, batch.translateX, batch.translateY);
        item.bounds = box.width > 0 ? box.Intersection(reach) : reach;
        all = Union(all, item.bounds);
        std::uint64_t itemHash = hash;
        HashBytes(itemHash, corners, sizeof(Vesk::TriVertex) * 3);
        item.hash = itemHash;
        mItems.push_back(item);
    }
    batch.bounds = all;

    // Quads that paint an opaque part of their image over whole, blended normally in a colour at
    // full opacity, hide what was drawn before them.
    if (batch.drawMode == Vesk::DRAWMODE_NORMAL && (batch.color >> 24) == 0xFF && batch.image != nullptr)
    {
        const int firstItem = static_cast<int>(mItems.size()) - batch.triangleCount;
        Vesk::Rect<int> opaqueTexels;
        bool opaqueTexelsKnown = false;
        for (int t = 0; t + 1 < batch.triangleCount; ++t)
        {
            const Vesk::Rect<int> area =
                QuadCover(batch, vertices + 3 * t, reach, opaqueTexels, opaqueTexelsKnown);
            if (AreaOf(area) < kCoverWorth)
                continue;
            mCovers.push_back(Cover{firstItem + t, area});
            ++t;
        }
    }
    mBatches.push_back(batch);
}

int FrameRecord::TrianglesWithin(const Batch& batch, const Vesk::Rect<int>& area,
                                 std::vector<Vesk::TriVertex>& out) const
{
    out.clear();
    // Every triangle has its item, in the order of the vertices.
    const auto firstItem = static_cast<std::size_t>(batch.firstVertex / 3);
    const Vesk::TriVertex* vertices = Vertices(batch);
    int count = 0;
    for (int t = 0; t < batch.triangleCount; ++t)
    {
        const Vesk::Rect<int> overlap = mItems[firstItem + t].bounds.Intersection(area);
        if (overlap.width <= 0 || overlap.height <= 0)
            continue;
        out.insert(out.end(), vertices + 3 * t, vertices + 3 * t + 3);
        ++count;
    }
    return count;
}

void FrameRecord::AddDeviceCall(const DeviceCall& call)
{
    DeviceCall made = call;
    made.beforeBatch = mBatches.size();
    mDeviceCalls.push_back(made);
}

void FrameRecord::KeepFrom(const FrameRecord& whole, const Mark& from)
{
    Clear();
    const std::size_t firstBatch = std::min(from.batches, whole.mBatches.size());
    const int firstVertex = firstBatch < whole.mBatches.size() ? whole.mBatches[firstBatch].firstVertex
                                                               : static_cast<int>(whole.mVertices.size());
    const int batchShift = static_cast<int>(firstBatch);
    mVertices.assign(whole.mVertices.begin() + firstVertex, whole.mVertices.end());
    for (std::size_t i = firstBatch; i < whole.mBatches.size(); ++i)
    {
        Batch batch = whole.mBatches[i];
        batch.firstVertex -= firstVertex;
        mBatches.push_back(batch);
    }
    // The triangles come in the order of their batches.
    auto firstItem = std::find_if(whole.mItems.begin(), whole.mItems.end(),
                                  [&](const Item& item) { return item.batch >= batchShift; });
    for (auto item = firstItem; item != whole.mItems.end(); ++item)
    {
        Item kept = *item;
        kept.batch -= batchShift;
        kept.firstVertex -= firstVertex;
        mItems.push_back(kept);
    }
    const int firstItemKept = static_cast<int>(firstItem - whole.mItems.begin());
    for (const Cover& cover : whole.mCovers)
        if (cover.firstItem >= firstItemKept)
            mCovers.push_back(Cover{cover.firstItem - firstItemKept, cover.area});
    // The calls made after the mark come before a batch at or after it.
    for (std::size_t i = std::min(from.deviceCalls, whole.mDeviceCalls.size()); i < whole.mDeviceCalls.size(); ++i)
    {
        DeviceCall call = whole.mDeviceCalls[i];
        call.beforeBatch -= firstBatch;
        mDeviceCalls.push_back(call);
    }
}

void FrameRecord::Append(const FrameRecord& part)
{
    const std::size_t batchShift = mBatches.size();
    const int vertexShift = static_cast<int>(mVertices.size());
    for (DeviceCall call : part.mDeviceCalls)
    {
        call.beforeBatch += batchShift;
        mDeviceCalls.push_back(call);
    }
    for (Batch batch : part.mBatches)
    {
        batch.firstVertex += vertexShift;
        mBatches.push_back(batch);
    }
    mVertices.insert(mVertices.end(), part.mVertices.begin(), part.mVertices.end());
    const int itemShift = static_cast<int>(mItems.size());
    for (const Cover& cover : part.mCovers)
        mCovers.push_back(Cover{cover.firstItem + itemShift, cover.area});
    for (Item item : part.mItems)
    {
        item.batch += static_cast<int>(batchShift);
        item.firstVertex += vertexShift;
        mItems.push_back(item);
    }
}

bool FrameRecord::Same(const FrameRecord& a, const Item& x, const FrameRecord& b, const Item& y)
{
    if (x.hash != y.hash)
        return false;
    const Batch& p = a.mBatches[static_cast<std::size_t>(x.batch)];
    const Batch& q = b.mBatches[static_cast<std::size_t>(y.batch)];
    return p.stateHash == q.stateHash && p.image == q.image && p.imageVersion == q.imageVersion &&
           p.imageSerial == q.imageSerial && p.colorOp == q.colorOp && p.drawMode == q.drawMode &&
           p.textureFilter == q.textureFilter && p.color == q.color && p.translateX == q.translateX &&
           p.translateY == q.translateY && p.clip == q.clip && p.onDevice == q.onDevice &&
           p.device == q.device &&
           std::memcmp(a.mVertices.data() + x.firstVertex, b.mVertices.data() + y.firstVertex,
                       sizeof(Vesk::TriVertex) * 3) == 0;
}

std::vector<Vesk::Rect<int>> FrameRecord::ChangedAreas(const FrameRecord& before, const FrameRecord& after)
{
    const std::vector<Item>& a = before.mItems;
    const std::vector<Item>& b = after.mItems;
    const int n = static_cast<int>(a.size());
    const int m = static_cast<int>(b.size());
    auto same = [&](int i, int j) { return Same(before, a[i], after, b[j]); };

    // The common ends first: most frames change a few batches in the middle.
    int head = 0;
    while (head < n && head < m && same(head, head))
        ++head;
    int tail = 0;
    while (tail < n - head && tail < m - head && same(n - 1 - tail, m - 1 - tail))
        ++tail;
    const int na = n - head - tail;
    const int nb = m - head - tail;
    ChangedAreaSet changed;
    if (na == 0 && nb == 0)
        return changed.areas;

    // What the quads of the common end paint over whole comes out the same in both pictures,
    // whatever changed under it: only the rest of a change is drawn again.
    std::vector<Vesk::Rect<int>> covers;
    for (const Cover& cover : after.mCovers)
        if (cover.firstItem >= m - tail)
            covers.push_back(cover.area);
    auto add = [&](const Vesk::Rect<int>& r) {
        if (covers.empty())
            changed.Add(r);
        else
            Uncovered(r, covers, 0, [&](const Vesk::Rect<int>& piece) { changed.Add(piece); });
    };
    // Areas joined around a cover may take it in again.
    auto result = [&] {
        if (covers.empty())
            return changed.areas;
        std::vector<Vesk::Rect<int>> areas;
        for (const Vesk::Rect<int>& area : changed.areas)
            Uncovered(area, covers, 0, [&](const Vesk::Rect<int>& piece) { areas.push_back(piece); });
        return areas;
    };

    // A triangle whose hash the other middle lacks matches none there: it is an edit of every
    // script, and leaving it out keeps the longest common part whole. The script is found among
    // the others alone (the indices of the middles that have a hash in common).
    std::vector<std::uint64_t> hashes;
    auto shared = [&](const std::vector<Item>& mine, int count, const std::vector<Item>& theirs,
                      int theirCount, std::vector<int>& kept) {
        hashes.clear();
        for (int i = head; i < head + theirCount; ++i)
            hashes.push_back(theirs[static_cast<std::size_t>(i)].hash);
        std::sort(hashes.begin(), hashes.end());
        for (int i = head; i < head + count; ++i)
        {
            const Item& item = mine[static_cast<std::size_t>(i)];
            if (std::binary_search(hashes.begin(), hashes.end(), item.hash))
                kept.push_back(i);
            else
                add(item.bounds);
        }
    };
    std::vector<int> keptA, keptB;
    shared(a, na, b, nb, keptA);
    shared(b, nb, a, na, keptB);
    const int ka = static_cast<int>(keptA.size());
    const int kb = static_cast<int>(keptB.size());
    auto sameKept = [&](int x, int y) {
        return same(keptA[static_cast<std::size_t>(x)], keptB[static_cast<std::size_t>(y)]);
    };

    // The shortest edit script of those (insertions and deletions only): its furthest reaches for
    // each count of edits, then the way back through them. After d edits only the diagonals -d
    // to d are reached: those are kept, one run after another, the run of d edits from d x d on.
    const int limit = std::min(ka + kb, kMaxEdits);
    std::vector<int> trace;
    std::vector<int> reach(2 * static_cast<std::size_t>(limit) + 3, 0);
    const int offset = limit + 1;
    int edits = -1;
    for (int d = 0; d <= limit && edits < 0; ++d)
    {
        for (int k = -d; k <= d; k += 2)
        {
            int x = (k == -d || (k != d && reach[offset + k - 1] < reach[offset + k + 1]))
                        ? reach[offset + k + 1]
                        : reach[offset + k - 1] + 1;
            int y = x - k;
            while (x < ka && y < kb && sameKept(x, y))
            {
                ++x;
                ++y;
            }
            reach[offset + k] = x;
            if (x >= ka && y >= kb)
            {
                edits = d;
                break;
            }
        }
        trace.insert(trace.end(), reach.begin() + (offset - d), reach.begin() + (offset + d + 1));
    }
    if (edits < 0)
    {
        for (int i : keptA)
            add(a[static_cast<std::size_t>(i)].bounds);
        for (int j : keptB)
            add(b[static_cast<std::size_t>(j)].bounds);
        return result();
    }

    int x = ka;
    int y = kb;
    for (int d = edits; d > 0; --d)
    {
        // The reaches after d - 1 edits, by diagonal.
        const int* v = trace.data() + static_cast<std::ptrdiff_t>(d - 1) * (d - 1) + (d - 1);
        const int k = x - y;
        const bool down = k == -d || (k != d && v[k - 1] < v[k + 1]);
        const int previousK = down ? k + 1 : k - 1;
        const int previousX = v[previousK];
        const int previousY = previousX - previousK;
        // The edit itself: a triangle only the new record has (down) or only the old one (right).
        if (down)
            add(b[static_cast<std::size_t>(keptB[static_cast<std::size_t>(previousY)])].bounds);
        else
            add(a[static_cast<std::size_t>(keptA[static_cast<std::size_t>(previousX)])].bounds);
        x = previousX;
        y = previousY;
    }
    return result();
}
