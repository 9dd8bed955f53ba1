// The flags that the update, draw and hit-test passes carry down the widget tree: the flag bits,
// the add/remove modifier every container applies to what passes through it, and the pair of
// flag words (over and under the base-modal widget) that a pass hands from widget to widget.
#pragma once

namespace Vesk
{

enum WidgetFlags : int
{
    WIDGETFLAGS_UPDATE = 1,       // Update and UpdateF run
    WIDGETFLAGS_MARK_DIRTY = 2,   // the widget marks itself dirty on every update pass
    WIDGETFLAGS_DRAW = 4,         // the widget's own Draw runs
    WIDGETFLAGS_CLIP = 8,         // drawing is clipped to the widget's rectangle
    WIDGETFLAGS_ALLOW_MOUSE = 16, // hit tests find the widget; it may keep the hover and the capture
    WIDGETFLAGS_ALLOW_FOCUS = 32, // the widget may keep the keyboard focus
};

// Applied to a flags word: (flags OR add) AND NOT remove.
struct FlagsMod
{
    int addFlags = 0;
    int removeFlags = 0;

    constexpr int Apply(int flags) const { return (flags | addFlags) & ~removeFlags; }
};

// What a pass hands down: the flags of widgets drawn over the base-modal widget (that one
// included) and of those under it; isOver tells which of the two the current widget gets.
struct ModalFlags
{
    int overFlags = 0;
    int underFlags = 0;
    bool isOver = false;

    int GetFlags() const { return isOver ? overFlags : underFlags; }
};

// Applies a container's modifier to both flag words for the life of the object and puts the
// incoming words back afterwards; isOver is left as the walk below set it.
class AutoModalFlags
{
public:
    AutoModalFlags(ModalFlags& flags, const FlagsMod& mod)
        : mFlags(flags), mOldOverFlags(flags.overFlags), mOldUnderFlags(flags.underFlags)
    {
        flags.overFlags = mod.Apply(flags.overFlags);
        flags.underFlags = mod.Apply(flags.underFlags);
    }
    ~AutoModalFlags()
    {
        mFlags.overFlags = mOldOverFlags;
        mFlags.underFlags = mOldUnderFlags;
    }
    AutoModalFlags(const AutoModalFlags&) = delete;
    AutoModalFlags& operator=(const AutoModalFlags&) = delete;

private:
    ModalFlags& mFlags;
    int mOldOverFlags;
    int mOldUnderFlags;
};

} // namespace Vesk
