// The callback interface through which a button reports to its owner. Every slot does nothing
// by default; the owner overrides what it needs. The press with a click count forwards to the
// plain press.
#pragma once

namespace Vesk
{

class ButtonListener
{
public:
    virtual ~ButtonListener() = default;

    virtual void ButtonPress(int id, int /*clickCount*/) { ButtonPress(id); }
    virtual void ButtonPress(int /*id*/) {}
    virtual void ButtonDepress(int /*id*/) {}
    virtual void ButtonDownTick(int /*id*/) {}
    virtual void ButtonMouseEnter(int /*id*/) {}
    virtual void ButtonMouseLeave(int /*id*/) {}
    virtual void ButtonMouseMove(int /*id*/, int /*x*/, int /*y*/) {}
};

} // namespace Vesk
