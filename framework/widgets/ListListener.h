// The callback interface through which a list widget reports clicks on lines, its leaving the
// widget tree and changes of the hovered line, with its id. Every slot does nothing by default.
#pragma once

namespace Vesk
{

class ListListener
{
public:
    virtual ~ListListener() = default;

    virtual void ListClicked(int /*id*/, int /*lineIndex*/, int /*clickCount*/) {}
    virtual void ListClosed(int /*id*/) {}
    virtual void ListHiliteChanged(int /*id*/, int /*oldIndex*/, int /*newIndex*/) {}
};

} // namespace Vesk
