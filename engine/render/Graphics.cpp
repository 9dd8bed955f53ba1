// The engine's drawing context: frame, batch, transforms and state.
#include "engine/render/Graphics.h"

#include "engine/core/EngineFailure.h"
#include "engine/core/MathHelpers.h"
#include "framework/app/VeskAppBase.h"
#include "graphics/display/DDInterface.h"
#include "graphics/draw/Graphics.h"
#include "graphics/images/MemoryImage.h"

Graphics::Graphics(Vesk::VeskAppBase* app) : application(app)
{
    whiteImage = gc<Vesk::MemoryImage>(new Vesk::MemoryImage(app));
    whiteImage->Create(1, 1);
    whiteImage->GetBits()[0] = 0xFFFFFFFFu;
    whiteImage->BitsChanged();
    standardShader = std::make_unique<StandartShader>();
    currentShader = standardShader.get();
    ResetDeviceState();
}

Graphics::~Graphics()
{
    whiteImage.Release();
    renderTarget.Release();
}

void Graphics::ResetDeviceState()
{
    Vesk::DDInterface* display = application != nullptr ? application->display : nullptr;
    renderer = display != nullptr ? display->renderer : nullptr;
    SetRenderTarget(gc<RenderTarget>(new RenderTarget(application)));
    additiveColor = false;
    solidColor = false;
}

void Graphics::BeginDraw()
{
    if (worldStack.Count() != 0)
        ThrowEngineFailure();
    triangleCount = 0;
    batchImage = nullptr;
}

void Graphics::Flush()
{
    if (triangleCount == 0)
        return;
    // A render target is not a picture: triangles made with one as their texture are dropped.
    // Without a framework context there is nowhere to draw them.
    if (dynamic_cast<RenderTarget*>(batchImage) == nullptr && frameworkContext != nullptr)
        frameworkContext->DrawTrianglesTextured(batchImage, batch, triangleCount);
    // The batch image stays, so the next draw of the same image does not flush again.
    triangleCount = 0;
}

void Graphics::UseBatchImage(Vesk::Image* image)
{
    if (image == batchImage)
        return;
    Flush();
    batchImage = image;
}

void Graphics::CommitTriangle()
{
    Vesk::TriVertex* slot = &batch[triangleCount * 3];
    // Transparent black packs to 0, which the framework's triangles read as "no colour of the
    // vertex" and would draw as the plain texture: a triangle drawn wholly in it shows nothing,
    // so it is left out.
    if (slot[0].color == 0 && slot[1].color == 0 && slot[2].color == 0)
        return;
    for (int i = 0; i < 3; ++i)
    {
        slot[i].x -= 0.5f;
        slot[i].y -= 0.5f;
    }
    ++triangleCount;
    if (triangleCount == kBatchTriangles)
        Flush();
}

void Graphics::AddQuad(Vesk::Image* image, const Vesk::TriVertex* corners)
{
    UseBatchImage(image);
    for (int t = 0; t < 2; ++t)
    {
        Vesk::TriVertex* slot = &batch[triangleCount * 3];
        for (int i = 0; i < 3; ++i)
            slot[i] = corners[t * 3 + i];
        CommitTriangle();
    }
}

void Graphics::DrawImage(Vesk::MemoryImage* image, const FRect& dest, const FRect& src, const Matrix& m,
                         const FPoint& pivot, const Color& color)
{
    Vesk::MemoryImage* texture = image;
    if (texture == nullptr)
    {
        texture = whiteImage.Get();
    }
    else if (texture->GetTextureFlags() == 0 && texture->GetWidth() <= kWholeTextureMaxWidth)
    {
        texture->SetTextureFlags(kWholeTextureFlags);
    }

    double x = dest.x;
    double y = dest.y;
    auto w = static_cast<float>(dest.width);
    auto h = static_cast<float>(dest.height);
    // Point sampling shows a position between pixels as a jump of a whole pixel, so the corner
    // is put on a pixel first; a smoothing filter keeps it unless the game asks for snapping.
    bool point = FrameworkFilter() == kFilterPoint;
    if (point || snapX)
        x = RoundHalfDown(static_cast<float>(x));
    if (point || snapY)
        y = RoundHalfDown(static_cast<float>(y));

    auto px = static_cast<float>(pivot.x);
    auto py = static_cast<float>(pivot.y);
    auto u = static_cast<float>(src.x);
    auto v = static_cast<float>(src.y);
    auto uw = static_cast<float>(src.width);
    auto vh = static_cast<float>(src.height);
    // Top-left, top-right, bottom-left, then bottom-left, top-right, bottom-right.
    const float corners[6][4] = {
        {-px, -py, u, v},         {w - px, -py, u + uw, v}, {-px, h - py, u, v + vh},
        {-px, h - py, u, v + vh}, {w - px, -py, u + uw, v}, {w - px, h - py, u + uw, v + vh},
    };
    auto originX = static_cast<float>(pivot.x + x);
    auto originY = static_cast<float>(pivot.y + y);

    currentShader->Begin(*this);
    Vesk::TriVertex out[6];
    for (int i = 0; i < 6; ++i)
    {
        float cx = corners[i][0];
        float cy = corners[i][1];
        Vertex in;
        in.x = cx * m[0] + cy * m[4] + m[12] + originX;
        in.y = cx * m[1] + cy * m[5] + m[13] + originY;
        in.z = 0.0f;
        in.r = color.r;
        in.g = color.g;
        in.b = color.b;
        in.a = color.a;
        in.u = corners[i][2];
        in.v = corners[i][3];
        currentShader->ProcessVertex(in, out[i]);
    }
    AddQuad(texture, out);
}

void Graphics::FillRect(const FRect& rect, const Color& color)
{
    DrawImageRect(*this, nullptr, rect, Matrix::Identity, color);
}

void Graphics::DrawRectOutline(const FRect& rect, const Color& color)
{
    const FRect edges[4] = {
        {rect.x, rect.y, rect.width, 1.0},
        {rect.x + rect.width - 1.0, rect.y, 1.0, rect.height},
        {rect.x, rect.y + rect.height - 1.0, rect.width, 1.0},
        {rect.x, rect.y, 1.0, rect.height},
    };
    for (const FRect& edge : edges)
        FillRect(edge, color);
}

void Graphics::DrawVertices(Vesk::Image* image, const Vertex* vertices, int count)
{
    UseBatchImage(image != nullptr ? image : whiteImage.Get());
    worldStack.Add(worldTransform);
    RecomputeTransform();
    currentShader->Begin(*this);
    for (int k = 0; k < count; ++k)
    {
        Vesk::TriVertex* slot = &batch[triangleCount * 3];
        for (int i = 0; i < 3; ++i)
            currentShader->ProcessVertex(vertices[k * 3 + i], slot[i]);
        // A dropped triangle's slot is taken by the next one.
        if (currentShader->AcceptTriangle(slot[0], slot[1], slot[2]))
            CommitTriangle();
    }
    PopTransform();
}

Matrix Graphics::SetTransform(const Matrix& m)
{
    worldTransform = m;
    RecomputeTransform();
    return worldTransform;
}

Matrix Graphics::PushTransform(const Matrix& m)
{
    worldStack.Add(worldTransform);
    return SetTransform(m);
}

Matrix Graphics::PopTransform()
{
    if (worldStack.Count() == 0)
        ThrowEngineFailure();
    return SetTransform(TakeLast(worldStack));
}

Matrix Graphics::SetViewTransform(const Matrix& m)
{
    viewTransform = m;
    RecomputeTransform();
    return viewTransform;
}

Matrix Graphics::PushViewTransform(const Matrix& m)
{
    viewStack.Add(viewTransform);
    return SetViewTransform(m);
}

Matrix Graphics::PopViewTransform()
{
    if (viewStack.Count() == 0)
        ThrowEngineFailure();
    return SetViewTransform(TakeLast(viewStack));
}

Matrix Graphics::SetProjection(const Matrix& p)
{
    Flush();
    projection = p;
    auto vw = static_cast<float>(renderTarget ? renderTarget->viewport.width : kScreenViewportWidth);
    auto vh = static_cast<float>(renderTarget ? renderTarget->viewport.height : kScreenViewportHeight);
    // Clip space x -1..1 runs over pixels 0..vw, y 1..-1 over pixels 0..vh.
    pixelProjection =
        p * Matrix::Scaling(vw / 2.0f, -vh / 2.0f, 1.0f) * Matrix::Translation(vw / 2.0f, vh / 2.0f, 0.0f);
    RecomputeTransform();
    return p;
}

void Graphics::RecomputeTransform()
{
    combinedTransform = worldTransform * viewTransform * pixelProjection;
}

int Graphics::FrameworkFilter() const
{
    return frameworkContext != nullptr ? frameworkContext->GetTextureFilter() : kFilterPoint;
}

bool Graphics::FrameworkAdditive() const
{
    return frameworkContext != nullptr && frameworkContext->GetDrawMode() == Vesk::DRAWMODE_ADDITIVE;
}

int Graphics::SetFilter(int requested)
{
    int used = filterOverride >= 0 ? filterOverride : requested;
    if (used != FrameworkFilter() && frameworkContext != nullptr)
    {
        Flush();
        frameworkContext->SetTextureFilter(used);
    }
    return used;
}

int Graphics::PushFilter(int filter)
{
    filterStack.Add(FrameworkFilter());
    SetFilter(filter);
    return filter;
}

int Graphics::PopFilter()
{
    if (filterStack.Count() != 0)
        SetFilter(TakeLast(filterStack) != 0 ? kFilterLinear : kFilterPoint);
    return FrameworkFilter();
}

bool Graphics::SetDrawMode(bool additive)
{
    if (FrameworkAdditive() != additive && frameworkContext != nullptr)
    {
        Flush();
        frameworkContext->SetDrawMode(additive ? Vesk::DRAWMODE_ADDITIVE : Vesk::DRAWMODE_NORMAL);
    }
    return additive;
}

bool Graphics::PushAdditiveDrawMode()
{
    drawModeStack.Add(FrameworkAdditive() ? 1 : 0);
    SetDrawMode(true);
    return true;
}

bool Graphics::PopDrawMode()
{
    if (drawModeStack.Count() != 0)
        SetDrawMode(TakeLast(drawModeStack) != 0);
    return FrameworkAdditive();
}

bool Graphics::SetAdditiveColor(bool additive)
{
    if (additive != additiveColor)
        Flush();
    additiveColor = additive;
    return additive;
}

bool Graphics::SetSolidColor(bool solid)
{
    if (solid != solidColor)
        Flush();
    solidColor = solid;
    return solid;
}

FRect Graphics::GetViewport()
{
    return FRect(0.0, 0.0, kScreenViewportWidth, kScreenViewportHeight);
}

FRect Graphics::SetViewport(const FRect& rect)
{
    Flush();
    return rect;
}

gc<RenderTarget> Graphics::SetRenderTarget(const gc<RenderTarget>& target)
{
    if (target == renderTarget)
        return target;
    renderTarget = target;
    return target;
}

void DrawImageAt(Graphics& g, Vesk::MemoryImage* image, float x, float y)
{
    double width = image != nullptr ? image->GetWidth() : 0;
    double height = image != nullptr ? image->GetHeight() : 0;
    DrawImageRect(g, image, FRect(x, y, width, height), Matrix::Identity, Color::White);
}

namespace
{

// Rectangles handed on by the free draws carry their size in single precision.
FRect NarrowSize(const FRect& r)
{
    return FRect(r.x, r.y, static_cast<float>(r.width), static_cast<float>(r.height));
}

} // namespace

void DrawImageRect(Graphics& g, Vesk::MemoryImage* image, const FRect& dest, const Matrix& m,
                   const Color& color)
{
    FRect d = NarrowSize(dest);
    g.DrawImage(image, d, FRect(0.0, 0.0, 1.0, 1.0), m, FPoint(d.width * 0.5, d.height * 0.5), color);
}

void DrawImagePart(Graphics& g, Vesk::MemoryImage* image, const FRect& dest, const FRect& src,
                   const Color& color)
{
    FRect d = NarrowSize(dest);
    g.DrawImage(image, d, NarrowSize(src), Matrix::Identity, FPoint(d.width * 0.5, d.height * 0.5), color);
}

void DrawImageTransformed(Graphics& g, Vesk::MemoryImage* image, const FRect& dest, const Matrix& m,
                          const FPoint& pivot, const Color& color)
{
    g.DrawImage(image, dest, FRect(0.0, 0.0, 1.0, 1.0), m, pivot, color);
}
