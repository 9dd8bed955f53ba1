// NewPlayer: the name-entry screen. The main menu opens it over itself when the game started
// without any player file. It shows "ENTER NAME", a one-line field and "OK"; confirming makes a
// player file for the name, makes that player the current one and closes the screen.
//
// The name is trimmed and limited in length; an empty name, or one that another player already
// has, is refused with a line that says why, and the screen stays open. Escape does nothing
// here: the player has to give a name. Main thread only.
#pragma once

#include "engine/core/String.h"
#include "engine/core/gc.h"
#include "framework/widgets/EditListener.h"
#include "game/data/TextRecord.h"
#include "game/ui/GameWidget.h"
#include "profiles/newplayer/OwnedEditWidget.h"
#include "profiles/newplayer/PlayerNameRules.h"

#include <memory>

class Button;
class GUIObject;

namespace Vesk
{
class Font;
}

class NewPlayer : public GameWidget
{
public:
    // The field takes every key, character and text (the framework's own rules apply).
    class Listener : public Vesk::EditListener
    {
    };

    explicit NewPlayer(Game* game);
    ~NewPlayer() override;

    void AddedToManager(Vesk::WidgetManager* manager) override;
    void RemovedFromManager(Vesk::WidgetManager* manager) override;
    void Update() override;
    void DrawContent(Graphics& g) override;
    // The window's picture, which holds the caption, the field and OK.
    FRect PanelRect() const override;

    // Creates the player of the typed name and closes the screen, or tells why the name cannot
    // be taken. Called by "OK" and by Enter in the field; nothing while the field is empty.
    void OnOkButton(GUIObject* sender);

    // The refusal shown under the field, or kNone.
    PlayerNameProblem problem = PlayerNameProblem::kNone;

    Listener listener;
    gc<OwnedEditWidget<NewPlayer>*> editBox;
    std::unique_ptr<Vesk::Font> editFont;
    gc<Button*> okButton;
    float fadeTime = 0.0f;
    // Counts down while a refusal shows; the line fades out at the end.
    float problemTime = 0.0f;
    // The field's text when the name was refused.
    String refusedText;
};
