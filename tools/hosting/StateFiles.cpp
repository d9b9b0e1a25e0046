#include "tools/hosting/StateFiles.h"

#include "foundation/TextDecoding.h"
#include "processing/UntrustedXml.h"

#include <string_view>

namespace zolt::hosting
{
namespace
{
// The framework's mark of an XML document in binary form: "VC2!".
constexpr std::uint32_t xmlMagic = 0x21324356;
const char* const nameAttribute = "plugInName";
const char* const idAttribute = "plugInId";

juce::String idOf(const juce::PluginDescription& plugIn)
{
    return juce::String::toHexString(plugIn.uniqueId);
}

// The framework keeps the component's and the controller's state as "<size>.<text>", its own base-64 form:
// decoding, it takes the size as it reads an int, allocates that many bytes and fills them from the text's
// characters, six bits from each character from '+' to 'z' (it skips any other). A size that is negative
// or more than those characters hold is refused here, before the framework allocates it.
bool holdsWhatItClaims(const juce::XmlElement& document, const char* element, juce::String& problem)
{
    const auto* state = document.getChildByName(element);
    if (state == nullptr)
        return true;
    const auto text = state->getAllSubText();
    const int dot = text.indexOfChar('.');
    if (dot < 0)
        return true; // the framework decodes nothing
    const auto claimed = static_cast<std::int64_t>(text.substring(0, dot).getIntValue());
    std::int64_t characters = 0;
    for (auto c = text.getCharPointer() + dot + 1; !c.isEmpty(); ++c)
        characters += (*c >= '+' && *c <= 'z') ? 1 : 0;
    if (claimed >= 0 && claimed * 8 <= characters * 6)
        return true;
    problem = "its " + juce::String(element) + " state claims " + juce::String(claimed) + " bytes, and its "
              + juce::String(characters) + " characters hold " + juce::String(characters * 6 / 8);
    return false;
}
} // namespace

juce::MemoryBlock makeStateFile(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation(state);
    // The document is the host's own, made a moment ago.
    auto document = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    if (document == nullptr)
        return state;

    const auto description = instance.getPluginDescription();
    document->setAttribute(nameAttribute, description.name);
    document->setAttribute(idAttribute, idOf(description));
    juce::MemoryBlock file;
    juce::AudioProcessor::copyXmlToBinary(*document, file);
    return file;
}

std::unique_ptr<juce::XmlElement> readStateFile(const juce::MemoryBlock& bytes, juce::String& problem)
{
    problem = "it is empty, cut short, damaged or too large";
    // A 32-bit mark, the text's byte count, the UTF-8 text and a terminating zero.
    if (bytes.getSize() <= 8 || bytes.getSize() > size_t(maximumXmlBytes) + 9)
        return nullptr;
    const auto* data = static_cast<const char*>(bytes.getData());
    if (juce::ByteOrder::littleEndianInt(data) != xmlMagic)
        return nullptr;
    const auto length = juce::ByteOrder::littleEndianInt(data + 4);
    if (length == 0 || length > bytes.getSize() - 8)
        return nullptr;

    // The framework's hosting makes its own string of these bytes as they are, and its parser steps over a
    // sequence's announced length without looking: a text that is not well-formed UTF-8 is refused on its
    // bytes. The text is what comes before its zero, as the framework's string ends there.
    const std::string_view declared(data + 8, length);
    const auto text = declared.substr(0, declared.find('\0'));
    if (!text::isWellFormedUtf8(text))
    {
        problem = "its text is not well-formed UTF-8";
        return nullptr;
    }

    auto document = parseUntrustedXml(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())));
    if (document == nullptr || document->getChildByName("IComponent") == nullptr)
        return nullptr;
    if (!holdsWhatItClaims(*document, "IComponent", problem)
        || !holdsWhatItClaims(*document, "IEditController", problem))
        return nullptr;
    return document;
}

bool isStateOf(const juce::XmlElement& document, const juce::PluginDescription& plugIn, juce::String& savedFrom)
{
    savedFrom = document.getStringAttribute(nameAttribute);
    if (!document.hasAttribute(idAttribute))
        return true;
    return document.getStringAttribute(idAttribute) == idOf(plugIn);
}
} // namespace zolt::hosting
