// The callback interface of an edit field, with its id: told when Enter is pressed, and asked
// whether a key, a typed character or a whole new text is allowed (all are by default; a refused
// text makes the field take back the key that made it).
#pragma once

#include "framework/util/Common.h"

namespace Vesk
{

class EditListener
{
public:
    virtual ~EditListener() = default;

    virtual void TextEntered(int /*id*/, const WString& /*text*/) {}
    virtual bool AllowKey(int /*id*/, int /*key*/) { return true; }
    virtual bool AllowChar(int /*id*/, char16_t /*c*/) { return true; }
    virtual bool AllowText(int /*id*/, const WString& /*text*/) { return true; }
};

} // namespace Vesk
