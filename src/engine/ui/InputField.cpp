/*
 * Holds one line of editable text and keeps it clean, displayed and reported. Text from loading,
 * setters and typing passes through Clean before it is stored, and Change is the path that raises
 * onValueChanged. Focus lives in UISystem rather than here, so the fields agree on who has it by
 * asking the same object. Ending an edit goes through SubmitText.
 */
#include "engine/ui/InputField.h"

#include "engine/ui/UIFields.h"
#include "engine/ui/UISystem.h"

namespace {
// Length of the well-formed UTF-8 sequence starting at s[i], 0 if malformed.
std::size_t SequenceLength(const std::string& s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length: 0xE2 >> 4 is 0xe, so three bytes. A continuation
    // byte in lead position matches no case and gives 0.
    std::size_t n = c < 0x80           ? 1
                    : (c >> 5) == 0x6  ? 2
                    : (c >> 4) == 0xe  ? 3
                    : (c >> 3) == 0x1e ? 4
                                       : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return 0;
    return n;
}

// Keeps whole characters only, at most limit of them (0: any number).
std::string Clean(const std::string& in, int limit) {
    std::string out;
    out.reserve(in.size());
    std::size_t chars = 0;
    for (std::size_t i = 0; i < in.size();) {
        const std::size_t n = SequenceLength(in, i);
        if (n == 0) {
            // Skip just the bad byte, so a valid character right after it is still found.
            ++i;
            continue;
        }
        const auto c = static_cast<unsigned char>(in[i]);
        if (n > 1 || (c >= 0x20 && c != 0x7f)) {
            // Tested only for characters that would be kept, so dropped control characters use up
            // none of the limit.
            if (limit > 0 && chars >= static_cast<std::size_t>(limit)) break;
            out.append(in, i, n);
            ++chars;
        }
        i += n;
    }
    return out;
}

void PopCharacter(std::string& s) {
    // Strips continuation bytes up to and including the lead byte: for C3 A9 it removes A9, goes
    // on, removes C3 and stops. An empty string stays empty.
    while (!s.empty()) {
        const auto c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xc0) != 0x80) break;
    }
}
}  // namespace

void InputField::Describe(Fields<InputField>& f) {
    DescribeSelectable(f);
    f.Field("text", &InputField::value)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder);
    ValueEventField(f, "onValueChanged", &InputField::onValueChanged);
    ValueEventField(f, "onEndEdit", &InputField::onEndEdit);
    f.Method("SetText", &InputField::SetText)
        .Method("SubmitText", &InputField::SubmitText)
        .Method("ActivateInputField", &InputField::ActivateInputField)
        .Method("DeactivateInputField", &InputField::DeactivateInputField);
}
CARHOP_REGISTER_COMPONENT(InputField);

void InputField::Awake() {
    Selectable::Awake();
    // The loaded text was written straight into value, without the limit or the filter. No event
    // is raised for this.
    value = Clean(value, characterLimit);
    Show();
}

void InputField::OnDisable() {
    // Ends a running edit first, so onEndEdit still gets the text of a field that is being
    // switched off.
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::Show() const {
    if (Text* t = textComponent.Get()) t->text = value;
    if (Graphic* p = placeholder.Get()) p->SetEnabled(value.empty());
}

void InputField::Change(std::string next) {
    // Setting the same text again raises no event. Otherwise the value is stored and shown before
    // listeners run, so they read the new text.
    if (next == value) return;
    value = std::move(next);
    Show();
    onValueChanged.Invoke(value);
}

void InputField::SetText(std::string text) {
    Change(Clean(text, characterLimit));
}

void InputField::SetTextWithoutNotify(std::string text) {
    value = Clean(text, characterLimit);
    Show();
}

void InputField::InjectText(const std::string& typed) {
    if (!IsInteractable()) return;
    // Comes before value is copied: taking the focus can run another field's onEndEdit listeners,
    // which may change this text.
    ActivateInputField();
    std::string next = value;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= typed.size(); ++i) {
        const bool end = i == typed.size();
        if (!end && typed[i] != '\b' && typed[i] != '\n' && typed[i] != '\r') continue;
        // Cleaning after each piece applies the limit before a following backspace: with limit 3,
        // "abc" plus "d\b" is cut to "abc", then becomes "ab".
        next = Clean(next + typed.substr(start, i - start), characterLimit);
        start = i + 1;
        if (end) break;
        if (typed[i] == '\b') {
            PopCharacter(next);
        } else {
            // Listeners hear of the change before the end of the edit; input after the line break
            // is dropped.
            Change(std::move(next));
            SubmitText();
            return;
        }
    }
    Change(std::move(next));
}

void InputField::Backspace() {
    if (!IsInteractable() || value.empty()) return;
    std::string next = value;
    PopCharacter(next);
    Change(std::move(next));
}

void InputField::SubmitText() {
    // Focus is released before listeners run, so a listener that calls DeactivateInputField does
    // not report the edit twice.
    if (UISystem* ui = UISystem::Current(); ui && ui->FocusedInputField() == this)
        ui->SetFocusedInputField(nullptr);
    onEndEdit.Invoke(value);
}

bool InputField::isFocused() const {
    UISystem* ui = UISystem::Current();
    return ui && ui->FocusedInputField() == this;
}

void InputField::ActivateInputField() {
    UISystem* ui = UISystem::Current();
    if (!ui || ui->FocusedInputField() == this || !isActiveAndEnabled()) return;
    // The previous field reports its text before this one takes the focus.
    if (InputField* other = ui->FocusedInputField()) other->DeactivateInputField();
    ui->SetFocusedInputField(this);
}

void InputField::DeactivateInputField() {
    if (isFocused()) SubmitText();
}

void InputField::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) ActivateInputField();
}
