// Decodes one "&..." sequence, which may be spread over any number of pieces of input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mirel {

class CharacterReference {
public:
    // The "&" has been consumed.
    void start(bool inAttribute);
    // Consumes what belongs to the reference. False when the input ran out before its end was seen.
    bool consume(std::u16string_view& input);
    // The input has ended for good.
    void finish() { resolve(false); }

    // Once complete: the character, or the sequence as it was written when it stands for none.
    std::u16string_view text() const { return m_text; }

private:
    enum class Form : uint8_t { Name, Decimal, Hexadecimal };

    bool accept(char16_t c);
    bool resolve(bool beforeSemicolon);
    char32_t namedCharacter(bool beforeSemicolon) const;

    std::u16string m_text;
    char32_t m_number = 0;
    Form m_form = Form::Name;
    bool m_inAttribute = false;
};

} // namespace mirel
