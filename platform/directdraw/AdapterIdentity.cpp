// The display adapter's identity: by default the program's own rasteriser, whose driver file is
// the program itself.
#include "platform/directdraw/DirectDraw.h"

#include "platform/files/Folders.h"

#include <mutex>
#include <optional>

namespace Platform
{

namespace
{

// The rasteriser's own device identifier.
constexpr GUID kRasteriserAdapter{0x48D60001, 0x4844, 0x5244, {'H', 'M', 'A', 'D', 'A', 'P', 'T', '1'}};
constexpr const char* kRasteriserDescription = "Hollowmere Software Rasteriser";

struct AdapterState
{
    std::mutex lock;
    std::optional<AdapterIdentity> replaced;
};

AdapterState& State()
{
    static AdapterState state;
    return state;
}

} // namespace

AdapterIdentity GetAdapterIdentity()
{
    AdapterState& state = State();
    std::lock_guard guard(state.lock);
    if (state.replaced)
        return *state.replaced;
    return AdapterIdentity{GetExecutablePath(), kRasteriserDescription, kRasteriserAdapter};
}

void SetAdapterIdentity(const AdapterIdentity& identity)
{
    AdapterState& state = State();
    std::lock_guard guard(state.lock);
    state.replaced = identity;
}

void ResetAdapterIdentity()
{
    AdapterState& state = State();
    std::lock_guard guard(state.lock);
    state.replaced.reset();
}

} // namespace Platform
