/*
 * Implements the rows of the property editor, each moving one property between its container and a
 * control: update shows the stored value, and apply writes the shown value back with notification.
 * The base row keeps the editor, container, representation, caption and key. Its findStoredValue
 * is the lookup every subclass uses, and notifyDisplayValueChange passes a shown value to the
 * editor only when it differs from the stored one. Text rows convert through the type of the
 * stored value, choice rows map choice values to combo-box item ids, button rows run a callback,
 * and header rows carry only a bold caption. The text and choice constructors call update, so
 * their controls start with the stored value.
 */
#include "ui/widgets/PropertyUiElements.h"

#include "ui/widgets/PropertyEditor.h"

#include <climits>
#include <cmath>

namespace
{
// Matches only when the Variant holds exactly a VariantImpl<T>, so an int value is not found by
// held<double>; an empty Variant has a null impl, which dynamic_cast turns into null as well.
template <typename T>
const T* held(const Variant& value)
{
    const auto* impl = dynamic_cast<const Variant::VariantImpl<T>*>(value.impl.get());
    return impl != nullptr ? &impl->value : nullptr;
}

// Rows compare values by their bytes. A juce::String has no byte form, so strings compare by their text.
bool sameValue(const Variant& a, const Variant& b)
{
    // An empty value never equals anything, not even another empty one, so
    // notifyDisplayValueChange still reports an empty value.
    if (a.impl == nullptr || b.impl == nullptr)
        return false;
    // When a holds a string, b must hold a string with the same text; no bytes are compared.
    if (const auto* text = held<juce::String>(a))
    {
        const auto* other = held<juce::String>(b);
        return other != nullptr && *text == *other;
    }
    return a.impl->toBinary() == b.impl->toBinary();
}

// Whether the text starts, after blanks, with a number: an optional sign, then a digit (or, with decimals,
// a point and a digit).
bool startsWithNumber(const juce::String& text, bool decimals)
{
    // Examples: "  -3" passes, and with decimals so does "-.5"; ".5" without decimals fails, as do
    // "+" and "abc".
    auto p = text.getCharPointer().findEndOfWhitespace();
    if (*p == '+' || *p == '-')
        ++p;
    if (juce::CharacterFunctions::isDigit(*p))
        return true;
    return decimals && *p == '.' && juce::CharacterFunctions::isDigit(p[1]);
}

// The leading integer of the text, limited to the range of int.
int readClampedInt(const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    // The cap is the magnitude of INT_MIN, so "-2147483648" reads exactly. Capping after each
    // digit keeps the 64-bit sum from overflowing on long strings. Example: "99999999999" caps at
    // 2147483648 and clamps to INT_MAX, while "-99999999999" gives INT_MIN.
    constexpr auto limit = static_cast<juce::int64>(INT_MAX) + 1;
    juce::int64 magnitude = 0;
    // Reading stops at the first non-digit, so "12px" gives 12.
    for (; juce::CharacterFunctions::isDigit(*p); ++p)
        magnitude = std::min(magnitude * 10 + static_cast<juce::int64>(*p - '0'), limit);
    return static_cast<int>(juce::jlimit<juce::int64>(INT_MIN, INT_MAX, negative ? -magnitude : magnitude));
}

// No caption for an empty name; headers show the name as it is and other rows add a colon, e.g.
// "Gain" becomes "Gain:".
std::unique_ptr<juce::Label> makeLabel(const juce::String& name, bool isHeader)
{
    if (name.isEmpty())
        return nullptr;
    return std::make_unique<juce::Label>(name, isHeader ? name : name + ":");
}
} // namespace

//==============================================================================
BasePropertyUiElement::BasePropertyUiElement(PropertyEditor* editor_, zolt::PropertyContainer* container_,
                                             std::shared_ptr<zolt::BasePropertyRepresentation> representation_)
    : editor(editor_),
      container(container_),
      representation(std::move(representation_)),
      name(juce::String::fromUTF8(representation->name.c_str())),
      label(makeLabel(name, representation->getType() == zolt::BasePropertyRepresentation::header)),
      key(representation->id)
{
}

BasePropertyUiElement::~BasePropertyUiElement() = default;

// Header rows keep this, since they have only a caption.
juce::Component* BasePropertyUiElement::getControlComponent()
{
    return nullptr;
}

juce::Component* BasePropertyUiElement::getLabelComponent()
{
    return label.get();
}

// Header rows keep this and the empty update below, so they never read or write the container.
void BasePropertyUiElement::apply()
{
}

void BasePropertyUiElement::update()
{
}

// Null when the container has been forgotten or holds nothing under the key; otherwise it points
// at the entry in the container's properties.
const Variant* BasePropertyUiElement::findStoredValue() const
{
    if (container == nullptr)
        return nullptr;
    const auto stored = container->properties.find(key);
    return stored != container->properties.end() ? &stored->second : nullptr;
}

// When nothing is stored, every shown value is reported.
void BasePropertyUiElement::notifyDisplayValueChange(const Variant& value)
{
    const auto* stored = findStoredValue();
    if (stored != nullptr && sameValue(*stored, value))
        return;
    editor->displayValueChanged(key, value);
}

//==============================================================================
TextEditorUiElement::TextEditorUiElement(PropertyEditor* editor_, zolt::PropertyContainer* container_,
                                         std::shared_ptr<zolt::BasePropertyRepresentation> representation_)
    : BasePropertyUiElement(editor_, container_, std::move(representation_))
{
    // A representation of another class, or one without presets, gets a plain text field.
    const auto* text = dynamic_cast<const zolt::TextEditorRepresentation*>(representation.get());
    if (text != nullptr && !text->presets.empty())
    {
        // Items are numbered from 1 because a ComboBox treats item id 0 as no selection; editable
        // text lets the user type a value that is not a preset.
        presetBox = std::make_unique<juce::ComboBox>(juce::String());
        presetBox->setEditableText(true);
        int itemId = 1;
        for (const auto& preset : text->presets)
            presetBox->addItem(juce::String::fromUTF8(preset.c_str()), itemId++);
    }
    else
    {
        textEditor = std::make_unique<juce::TextEditor>(juce::String());
        // Only a plain text field can be read-only; the preset box always accepts typing.
        textEditor->setReadOnly(text != nullptr && text->readOnly);
    }
    // Return and Escape reach the editor before the field handles them.
    control().addKeyListener(editor);
    // Shows the stored value at once.
    update();
}

TextEditorUiElement::~TextEditorUiElement()
{
    // Unregisters in the body, before the members, and with them the control, are destroyed.
    control().removeKeyListener(editor);
}

// The constructor creates exactly one of the two controls.
juce::Component& TextEditorUiElement::control() const
{
    if (textEditor != nullptr)
        return *textEditor;
    return *presetBox;
}

juce::Component* TextEditorUiElement::getControlComponent()
{
    return &control();
}

// Types are tried in this order; a bool shows as the translated "On" or "Off", and numbers use
// juce::String's default form.
juce::String TextEditorUiElement::getPropertyText() const
{
    const auto* stored = findStoredValue();
    if (stored == nullptr)
        return {};
    const auto& value = *stored;
    if (const auto* flag = held<bool>(value))
        return *flag ? juce::translate("On") : juce::translate("Off");
    if (const auto* number = held<double>(value))
        return juce::String(*number);
    if (const auto* number = held<float>(value))
        return juce::String(*number);
    if (const auto* number = held<int>(value))
        return juce::String(*number);
    if (const auto* text = held<juce::String>(value))
        return *text;
    if (const auto* text = held<std::string>(value))
        return juce::String::fromUTF8(text->c_str());
    return {};
}

// The stored value's type picks the parser, so a row whose container holds nothing under the key
// refuses all text.
Variant TextEditorUiElement::fromPropertyText(const juce::String& text) const
{
    const auto* stored = findStoredValue();
    if (stored == nullptr)
        return {};
    const auto& value = *stored;
    // Any text other than the translated "On", in any letter case, reads as false: "on" gives
    // true, "yes" gives false.
    if (held<bool>(value) != nullptr)
        return Variant(text.equalsIgnoreCase(juce::translate("On")));
    if (held<double>(value) != nullptr || held<float>(value) != nullptr)
    {
        // Checked first because getDoubleValue reads "abc" as 0, which would otherwise be stored
        // instead of refused.
        if (!startsWithNumber(text, true))
            return {};
        if (held<double>(value) != nullptr)
        {
            const double number = text.getDoubleValue();
            // Text such as "1e999" reads as infinity and is refused.
            return std::isfinite(number) ? Variant(number) : Variant();
        }
        const float number = text.getFloatValue();
        return std::isfinite(number) ? Variant(number) : Variant();
    }
    if (held<int>(value) != nullptr)
        return startsWithNumber(text, false) ? Variant(readClampedInt(text)) : Variant();
    // Strings take the text as it is, empty text included.
    if (held<juce::String>(value) != nullptr)
        return Variant(text);
    if (held<std::string>(value) != nullptr)
        return Variant(text.toStdString());
    return {};
}

void TextEditorUiElement::apply()
{
    // The preset box's text is either the typed text or the chosen preset's text.
    const auto text = textEditor != nullptr ? textEditor->getText() : presetBox->getText();
    const auto value = fromPropertyText(text);
    // An empty result also covers a null container, so the setProperty below is reached only when
    // a container exists.
    if (value.impl == nullptr)
    {
        // Refused: the control shows the stored value again.
        update();
        return;
    }
    container->setProperty(key, value, true);
}

void TextEditorUiElement::update()
{
    const auto text = getPropertyText();
    if (textEditor != nullptr)
    {
        textEditor->setText(text, true);
        return;
    }
    if (presetBox->getNumItems() == 0)
    {
        presetBox->setText(text, juce::sendNotificationAsync);
        return;
    }

    // A preset that reads as the stored value is selected, even when its text differs ("3.0" for 3).
    if (const auto* stored = findStoredValue())
        for (int i = 0; i < presetBox->getNumItems(); ++i)
            if (sameValue(*stored, fromPropertyText(presetBox->getItemText(i))))
            {
                presetBox->setSelectedItemIndex(i, juce::sendNotificationAsync);
                return;
            }
    // No preset reads as the stored value, so the stored value's text is shown as typed text.
    presetBox->setText(text, juce::sendNotificationAsync);
}

//==============================================================================
MultipleChoiceUiElement::MultipleChoiceUiElement(PropertyEditor* editor_, zolt::PropertyContainer* container_,
                                                 std::shared_ptr<zolt::BasePropertyRepresentation> representation_)
    : BasePropertyUiElement(editor_, container_, std::move(representation_)),
      choiceRepresentation(dynamic_cast<zolt::MultipleChoiceBase*>(representation.get())),
      comboBox(std::make_unique<juce::ComboBox>(juce::String()))
{
    // A representation that is not a MultipleChoiceBase leaves the list empty and
    // choiceRepresentation null, so update and apply do nothing.
    if (choiceRepresentation != nullptr)
        choices = choiceRepresentation->choices;
    // Item ids come from itemIdOf, so choice value 0 still gets a nonzero id that can be selected.
    for (const auto& [value, text] : choices)
        comboBox->addItem(juce::String::fromUTF8(text.c_str()), itemIdOf(value));
    update();
    // Only now: the first selection's asynchronous notice comes later and finds the stored value shown.
    comboBox->addListener(this);
}

MultipleChoiceUiElement::~MultipleChoiceUiElement()
{
    comboBox->removeListener(this);
}

// Example: 5 maps to 5 and 0 maps to 0x7fffffff; valueOf undoes this.
int MultipleChoiceUiElement::itemIdOf(int value)
{
    return value == 0 ? 0x7fffffff : value;
}

int MultipleChoiceUiElement::valueOf(int itemId)
{
    // Item id 0, which means nothing is selected, also reads as value 0.
    return itemId == 0x7fffffff ? 0 : itemId;
}

juce::Component* MultipleChoiceUiElement::getControlComponent()
{
    return comboBox.get();
}

void MultipleChoiceUiElement::apply()
{
    if (container == nullptr || choiceRepresentation == nullptr)
        return;
    // convertToVariant turns the selected choice value into the value stored under the
    // representation's id.
    container->setProperty(choiceRepresentation->id,
                           choiceRepresentation->convertToVariant(valueOf(comboBox->getSelectedId())), true);
}

void MultipleChoiceUiElement::update()
{
    if (container == nullptr || choiceRepresentation == nullptr)
        return;
    // getChoiceId reads the current choice from the container; the asynchronous notice that
    // follows finds that value stored and reports nothing.
    comboBox->setSelectedId(itemIdOf(choiceRepresentation->getChoiceId(container)), juce::sendNotificationAsync);
}

void MultipleChoiceUiElement::comboBoxChanged(juce::ComboBox*)
{
    // A selection that differs from the stored value reaches the editor as a preview.
    if (choiceRepresentation != nullptr)
        notifyDisplayValueChange(choiceRepresentation->convertToVariant(valueOf(comboBox->getSelectedId())));
}

//==============================================================================
HeaderUiElement::HeaderUiElement(PropertyEditor* editor_, zolt::PropertyContainer* container_,
                                 std::shared_ptr<zolt::BasePropertyRepresentation> representation_)
    : BasePropertyUiElement(editor_, container_, std::move(representation_))
{
    // The label exists only when the name is not empty.
    if (label != nullptr)
        label->setFont(juce::Font(16.0f, juce::Font::bold));
}

//==============================================================================
ButtonUiElement::ButtonUiElement(PropertyEditor* editor_, zolt::PropertyContainer* container_,
                                 std::shared_ptr<zolt::BasePropertyRepresentation> representation_)
    : BasePropertyUiElement(editor_, container_, std::move(representation_)),
      button(std::make_unique<IconButton>(juce::String(), juce::String()))
{
    // The row's name is passed as the icon name to setIconFromFontAwesome.
    button->setIconFromFontAwesome(name);
    button->addListener(this);
    // Any other representation class leaves callback empty, so clicks do nothing.
    if (const auto* buttonRepresentation = dynamic_cast<const zolt::ButtonRepresentation*>(representation.get()))
        callback = buttonRepresentation->onClick;
}

ButtonUiElement::~ButtonUiElement()
{
    button->removeListener(this);
}

juce::Component* ButtonUiElement::getControlComponent()
{
    return button.get();
}

juce::Component* ButtonUiElement::getLabelComponent()
{
    return nullptr;
}

void ButtonUiElement::buttonClicked(juce::Button*)
{
    if (callback)
        callback();
}
