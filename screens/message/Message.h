// Message: the game's yes/no question box. A screen that wants a confirmation builds one with
// the question, appends its answer handler, and opens it as a child screen over a screen; the
// box shows the question with "YES" and "NO", fires its answer list once with 0 for "YES" or 1
// for "NO", and asks its parent to close it. Escape closes it without an answer.
//
// The box covers the whole screen, so no click reaches the screens below it while it is open.
// Main thread only.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/FRect.h"
#include "engine/core/List.h"
#include "engine/core/gc.h"
#include "game/data/TextRecord.h"
#include "game/ui/Button.h"
#include "game/ui/GameWidget.h"

#include <functional>
#include <vector>

namespace Vesk
{
class Image;
}

class Message : public GameWidget
{
public:
    // The answers the handlers receive.
    static constexpr int kAnswerYes = 0;
    static constexpr int kAnswerNo = 1;

    Message(Game* game, const TextRecord& question);
    ~Message() override;

    void Update() override;
    void KeyDown(int key) override;
    void DrawContent(Graphics& g) override;
    // The box's picture (or the plain box), which holds the question and the answers.
    FRect PanelRect() const override;

    // The handler of both buttons: the answer is the button's place in the list.
    void OnButtonClick(GUIObject* sender);

    // Appends an owner's answer handler; handlers are called in the order they were added.
    template <class T> void AddAnswerHandler(T* owner, void (T::*handler)(int answer))
    {
        answers.push_back([owner, handler](int answer) { (owner->*handler)(answer); });
    }

    FRect box;
    List<gc<Button*>> buttons;
    // Set by the owner before the box is first drawn: a picture drawn instead of the plain box,
    // its tint and its scale.
    Vesk::Image* backgroundImage = nullptr;
    Color tint = Color::White;
    float imageScale = 1.0f;
    TextRecord text;
    // The owners' handlers, called with the answer.
    std::vector<std::function<void(int)>> answers;
};
