// The yes/no question box: its buttons, its keys and its drawing.
#include "screens/message/Message.h"

#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "graphics/images/MemoryImage.h"

namespace
{

constexpr double kBoxWidth = 400.0;
constexpr double kBoxHeight = 200.0;
constexpr double kScreenCentreX = 400.0;
constexpr double kScreenCentreY = 300.0;
// The buttons' top edge stands this far above the box's bottom edge.
constexpr double kButtonRowFromBottom = 50.0;
// The question's rectangle inside the box: inset at the sides and the top, and leaving room
// for the buttons below.
constexpr double kTextInset = 20.0;
constexpr double kTextRoomBelow = 90.0;
constexpr float kQuestionFontSize = 35.0f;
constexpr int kKeyEscape = 27;

} // namespace

Message::Message(Game* game, const TextRecord& question) : GameWidget(game), text(question)
{
    box.width = kBoxWidth;
    box.height = kBoxHeight;
    box.x = kScreenCentreX - box.width * 0.5;
    box.y = kScreenCentreY - box.height * 0.5;

    for (const char16_t* key : {u"YES", u"NO"})
    {
        gc<Button*> button(new Button(this, 0.0f, 0.0f, IMAGE_GUI_MAIN_MENU_BUTTON_NORMAL,
                                      IMAGE_GUI_MAIN_MENU_BUTTON_OVER, IMAGE_GUI_MAIN_MENU_BUTTON_PUSH,
                                      nullptr));
        button->label = game->strings.Get(key);
        button->handlers.Add(this, &Message::OnButtonClick);
        buttons.Add(button);
    }

    // Side by side without a gap, centred as a pair on the screen's middle.
    const int count = buttons.Count();
    const double buttonWidth = buttons.At(0)->rect.width;
    const double startX = kScreenCentreX - buttonWidth * count * 0.5;
    const double rowY = box.y + box.height - kButtonRowFromBottom;
    for (int i = 0; i < count; ++i)
    {
        gc<Button*>& button = buttons.At(i);
        button->rect.x = startX + i * buttonWidth;
        button->rect.y = rowY;
        controls.Add(button);
    }

    // The box is also drawn in its own pass, above whatever its parent draws.
    drawsItself = true;
}

Message::~Message() = default;

void Message::OnButtonClick(GUIObject* sender)
{
    int answer = -1;
    for (int i = 0; i < buttons.Count(); ++i)
    {
        if (buttons.At(i).Get() == sender)
        {
            answer = i;
            break;
        }
    }
    // Walked on a copy: a handler may open the next box, which replaces this one in its owner
    // (the parent's child list still holds this one until it has closed it).
    const std::vector<std::function<void(int)>> handlers = answers;
    for (const auto& handler : handlers)
        handler(answer);
    closeRequested = true;
}

void Message::KeyDown(int key)
{
    // Escape closes the box unanswered; the parent's key handling (its in-game menu) is never
    // reached from here.
    if (key == kKeyEscape)
        closeRequested = true;
}

void Message::Update()
{
    GameWidget::Update();
    if (game->widgetManager != nullptr)
        game->widgetManager->SetFocus(this);
    MarkDirty();
}

FRect Message::PanelRect() const
{
    const auto* picture = dynamic_cast<const Vesk::MemoryImage*>(backgroundImage);
    if (picture == nullptr)
        return box;
    const double w = picture->mWidth * imageScale;
    const double h = picture->mHeight * imageScale;
    return FRect(kScreenCentreX - w * 0.5, kScreenCentreY - h * 0.5, w, h);
}

void Message::DrawContent(Graphics& g)
{
    auto* picture = dynamic_cast<Vesk::MemoryImage*>(backgroundImage);
    if (picture == nullptr)
    {
        g.FillRect(box, Color::White);
        g.DrawRectOutline(box, Color::Black);
    }
    else
    {
        const double w = picture->mWidth * imageScale;
        const double h = picture->mHeight * imageScale;
        DrawImageRect(g, picture, FRect(kScreenCentreX - w * 0.5, kScreenCentreY - h * 0.5, w, h),
                      Matrix::Identity, tint);
    }

    if (game->fontGame)
    {
        game->fontGame->size = kQuestionFontSize;
        text.DrawInRect(g, kTextCentreX | kTextWrap, Matrix::Identity,
                        FRect(box.x + kTextInset, box.y + kTextInset, box.width - 2 * kTextInset,
                              box.height - kTextRoomBelow),
                        game->fontGame);
    }

    for (int i = 0; i < controls.Count(); ++i)
        controls.At(i)->Draw(g);
}
