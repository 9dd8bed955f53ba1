// The Direct3D 8 object of the stand-in: it only identifies the adapter.
#include "platform/direct3d/Direct3D8.h"

#include "platform/direct3d/Direct3D.h"

#include <atomic>

namespace Platform
{

namespace
{

constexpr IID IID_IDirect3D8{0x48D40008, 0x4844, 0x5244, {'H', 'M', 'D', '3', 'D', 'O', 'B', '8'}};

class Direct3D8Object final : public IDirect3D8
{
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return D3DERR_INVALIDCALL;
        // Only this interface's own identifier is answered; any other one clears the caller's
        // pointer and leaves the count alone.
        if (!(iid == IID_IDirect3D8))
        {
            *object = nullptr;
            return DDERR_NOINTERFACE;
        }
        AddRef();
        *object = static_cast<IDirect3D8*>(this);
        return D3D_OK;
    }
    ULONG AddRef() override { return ++mRefs; }
    ULONG Release() override
    {
        // The count is kept in a local because mRefs is gone once the object deletes itself;
        // reading it again for the return value would touch freed memory.
        ULONG left = --mRefs;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetAdapterIdentifier(UINT adapter, DWORD /*flags*/, D3DADAPTER_IDENTIFIER8* identifier) override
    {
        if (identifier == nullptr || adapter != D3DADAPTER_DEFAULT)
            return D3DERR_INVALIDCALL;
        *identifier = D3DADAPTER_IDENTIFIER8{};
        const AdapterIdentity adapterIdentity = GetAdapterIdentity();
        // copy writes no terminator. The structure was zeroed just above and at most 511 of the
        // 512 characters are filled, so the last byte stays zero and a longer name is cut.
        adapterIdentity.driver.copy(identifier->Driver, sizeof(identifier->Driver) - 1);
        adapterIdentity.description.copy(identifier->Description, sizeof(identifier->Description) - 1);
        identifier->DeviceIdentifier = adapterIdentity.deviceIdentifier;
        return D3D_OK;
    }

private:
    ~Direct3D8Object() = default;
    // Starts at one, the reference that Direct3DCreate8 hands its caller, so one Release without
    // any AddRef destroys the object.
    std::atomic<ULONG> mRefs{1};
};

} // namespace

IDirect3D8* Direct3DCreate8(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION_8)
        return nullptr;
    return new Direct3D8Object;
}

} // namespace Platform
