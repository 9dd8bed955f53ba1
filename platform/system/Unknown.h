// The base of every interface the stand-ins hand out (DirectDraw, DirectSound, ...): counted like
// COM objects, so every pointer handed out holds a reference that its holder releases.
#pragma once

#include "platform/system/WinTypes.h"

namespace Platform
{

class IUnknown
{
public:
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

} // namespace Platform
