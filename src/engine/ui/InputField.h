// InputField: a line of text the player types. Phones have no keyboard events, so text
// arrives through InjectText (Input::InjectText routes it to the focused field). A click
// on the field focuses it; pressing anywhere else, SubmitText or DeactivateInputField ends
// the edit, which reports the text to onEndEdit. One field is focused at a time.
//
// characterLimit counts characters (UTF-8 code points), 0 for no limit. Malformed UTF-8
// and control characters are dropped; "\b" deletes the last character and "\n" submits.
#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/ValueEvent.h"

class InputField : public Selectable {
public:
    static void Describe(Fields<InputField>& f);

    int characterLimit = 0;
    Handle<Text> textComponent;   // shows the text
    Handle<Graphic> placeholder;  // shown (enabled) while the text is empty
    ValueEvent<std::string> onValueChanged;
    ValueEvent<std::string> onEndEdit;

    const std::string& text() const { return value; }
    // Sets the text (cut to the limit); onValueChanged hears of a change.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);

    // Typing into the field; ignored when not interactable. Focuses it.
    void InjectText(const std::string& typed);
    void Backspace();
    // Ends the edit: onEndEdit gets the text and the field loses focus.
    void SubmitText();

    bool isFocused() const;
    void ActivateInputField();
    // Ends the edit if this field has the focus.
    void DeactivateInputField();

    void Awake() override;
    void OnDisable() override;
    void OnPointerClick(const PointerEventData&) override;

private:
    void Change(std::string next);
    void Show() const;
    std::string value;
};
