// The callback interface through which a scrollbar reports its position, with its id. Does
// nothing by default.
#pragma once

namespace Vesk
{

class ScrollListener
{
public:
    virtual ~ScrollListener() = default;

    virtual void ScrollPosition(int /*id*/, double /*position*/) {}
};

} // namespace Vesk
