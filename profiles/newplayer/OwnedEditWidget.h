// OwnedEditWidget<T>: the framework's one-line text field as the name screens use it. It knows
// the screen it belongs to: every typed character is upper-cased before the field takes it,
// Enter confirms through the owner's OK handler, and Escape goes on to the owner's key handling.
// The field is a widget of its own in the widget manager, above its screen, while the screen is
// there.
#pragma once

#include "engine/core/String.h"
#include "framework/widgets/EditWidget.h"

template <class T> class OwnedEditWidget : public Vesk::EditWidget
{
public:
    static constexpr int kKeyEnter = 13;
    static constexpr int kKeyEscape = 27;

    OwnedEditWidget(Vesk::EditListener* listener, T* ownerScreen)
        : Vesk::EditWidget(0, listener), owner(ownerScreen)
    {
    }

    void KeyDown(int key) override
    {
        Vesk::EditWidget::KeyDown(key);
        if (key == kKeyEscape && owner != nullptr)
            owner->KeyDown(kKeyEscape);
    }

    void ProcessKey(int key, char16_t c) override
    {
        Vesk::EditWidget::ProcessKey(key, CharToUpper(c));
        if (key == kKeyEnter && owner != nullptr)
            owner->OnOkButton(nullptr);
    }

    T* owner;
};
