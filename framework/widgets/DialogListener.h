// The callback interface through which a dialog reports its button presses to its owner,
// with the dialog's id and the button's id. Both slots do nothing by default.
#pragma once

namespace Vesk
{

class DialogListener
{
public:
    virtual ~DialogListener() = default;

    virtual void DialogButtonPress(int /*dialogId*/, int /*buttonId*/) {}
    virtual void DialogButtonDepress(int /*dialogId*/, int /*buttonId*/) {}
};

} // namespace Vesk
