/*
 * Checks the embedded icon font and its UTF-8 icon constants. It verifies that the typeface loads
 * under its expected name and style. It checks that every name in offeredIcons encodes one code
 * point that the font maps to a glyph with an outline, and that the icons the program draws have
 * fixed code points. It also checks that those icons render inside a box and differ from a text
 * font's missing-glyph mark. The fixture's draw renders text into iconBox on an 80 x 80 black
 * canvas, and samePixels plus the shared hasInk helpers judge the result, so all image checks
 * depend on that one geometry.
 */
#include "ui/widgets/FontAwesome.h"

#include "ui/UiTestSupport.h"

#include <cstring>
#include <set>
#include <vector>

namespace
{
using zolt::testing::hasInk;
using zolt::testing::hasInkOutside;

// Pairs an icon's constant with its name as text, so a failing check inside a loop can report
// which name it was checking through SCOPED_TRACE.
struct Icon
{
    // The macro argument as written, made by the # operator in ICON; it is used only for trace
    // output.
    const char* name;
    // The icon's UTF-8 text, taken from FontAwesomeIcons; it must end in a zero byte, since strlen
    // is run on it.
    juce::CharPointer_UTF8 text;
};

// Both uses of the argument must name the same member: #name gives the traced string, and
// FontAwesomeIcons::name refuses to compile if no such member exists.
#define ICON(name) Icon { #name, FontAwesomeIcons::name }
// Every icon name the program offers; the build fails when one of them is missing. JUCE defines LINUX.
#pragma push_macro("LINUX")
#undef LINUX
// Sorted by name and holding aliases: the second test expects 508 entries but only 443 distinct
// code points, so adding a name means updating one or both counts.
const std::vector<Icon> offeredIcons = {
    ICON(ADJUST), ICON(ADN), ICON(ALIGN_CENTER), ICON(ALIGN_JUSTIFY), ICON(ALIGN_LEFT), ICON(ALIGN_RIGHT),
    ICON(AMBULANCE), ICON(ANCHOR), ICON(ANGLE_DOUBLE_DOWN), ICON(ANGLE_DOUBLE_LEFT), ICON(ANGLE_DOUBLE_RIGHT),
    ICON(ANGLE_DOUBLE_UP), ICON(ANGLE_DOWN), ICON(ANGLE_LEFT), ICON(ANGLE_RIGHT), ICON(ANGLE_UP), ICON(APPLE),
    ICON(ARCHIVE), ICON(AREA_CHART), ICON(ARROWS), ICON(ARROWS_ALT), ICON(ARROWS_H), ICON(ARROWS_V),
    ICON(ARROW_CIRCLE_DOWN), ICON(ARROW_CIRCLE_LEFT), ICON(ARROW_CIRCLE_O_DOWN), ICON(ARROW_CIRCLE_O_LEFT),
    ICON(ARROW_CIRCLE_O_RIGHT), ICON(ARROW_CIRCLE_O_UP), ICON(ARROW_CIRCLE_RIGHT), ICON(ARROW_CIRCLE_UP),
    ICON(ARROW_DOWN), ICON(ARROW_LEFT), ICON(ARROW_RIGHT), ICON(ARROW_UP), ICON(ASTERISK), ICON(AUTOMOBILE),
    ICON(BACKWARD), ICON(BAN), ICON(BANK), ICON(BARCODE), ICON(BARS), ICON(BAR_CHART_O), ICON(BEER), ICON(BEHANCE),
    ICON(BEHANCE_SQUARE), ICON(BELL), ICON(BELL_O), ICON(BITBUCKET), ICON(BITBUCKET_SQUARE), ICON(BITCOIN),
    ICON(BOLD), ICON(BOLT), ICON(BOMB), ICON(BOOK), ICON(BOOKMARK), ICON(BOOKMARK_O), ICON(BRIEFCASE), ICON(BTC),
    ICON(BUG), ICON(BUILDING), ICON(BUILDING_O), ICON(BULLHORN), ICON(BULLSEYE), ICON(CAB), ICON(CALENDAR),
    ICON(CALENDAR_O), ICON(CAMERA), ICON(CAMERA_RETRO), ICON(CAR), ICON(CARET_DOWN), ICON(CARET_LEFT),
    ICON(CARET_RIGHT), ICON(CARET_SQUARE_O_DOWN), ICON(CARET_SQUARE_O_LEFT), ICON(CARET_SQUARE_O_RIGHT),
    ICON(CARET_SQUARE_O_UP), ICON(CARET_UP), ICON(CERTIFICATE), ICON(CHAIN), ICON(CHAIN_BROKEN), ICON(CHECK),
    ICON(CHECK_CIRCLE), ICON(CHECK_CIRCLE_O), ICON(CHECK_SQUARE), ICON(CHECK_SQUARE_O), ICON(CHEVRON_CIRCLE_DOWN),
    ICON(CHEVRON_CIRCLE_LEFT), ICON(CHEVRON_CIRCLE_RIGHT), ICON(CHEVRON_CIRCLE_UP), ICON(CHEVRON_DOWN),
    ICON(CHEVRON_LEFT), ICON(CHEVRON_RIGHT), ICON(CHEVRON_UP), ICON(CHILD), ICON(CIRCLE), ICON(CIRCLE_O),
    ICON(CIRCLE_O_NOTCH), ICON(CIRCLE_THIN), ICON(CLIPBOARD), ICON(CLOCK_O), ICON(CLOUD), ICON(CLOUD_DOWNLOAD),
    ICON(CLOUD_UPLOAD), ICON(CNY), ICON(CODE), ICON(CODEPEN), ICON(CODE_FORK), ICON(COFFEE), ICON(COG), ICON(COGS),
    ICON(COLUMNS), ICON(COMMENT), ICON(COMMENTS), ICON(COMMENTS_O), ICON(COMMENT_O), ICON(COMPASS), ICON(COMPRESS),
    ICON(COPY), ICON(CREDIT_CARD), ICON(CROP), ICON(CROSSHAIRS), ICON(CSS3), ICON(CUBE), ICON(CUBES), ICON(CUT),
    ICON(CUTLERY), ICON(DASHBOARD), ICON(DATABASE), ICON(DEDENT), ICON(DELICIOUS), ICON(DESKTOP), ICON(DEVIANTART),
    ICON(DIGG), ICON(DOLLAR), ICON(DOT_CIRCLE_O), ICON(DOWNLOAD), ICON(DRIBBBLE), ICON(DROPBOX), ICON(DRUPAL),
    ICON(EDIT), ICON(EJECT), ICON(ELLIPSIS_H), ICON(ELLIPSIS_V), ICON(EMPIRE), ICON(ENVELOPE), ICON(ENVELOPE_O),
    ICON(ENVELOPE_SQUARE), ICON(ERASER), ICON(EUR), ICON(EURO), ICON(EXCHANGE), ICON(EXCLAMATION),
    ICON(EXCLAMATION_CIRCLE), ICON(EXCLAMATION_TRIANGLE), ICON(EXPAND), ICON(EXTERNAL_LINK),
    ICON(EXTERNAL_LINK_SQUARE), ICON(EYE), ICON(EYE_SLASH), ICON(FACEBOOK), ICON(FACEBOOK_SQUARE),
    ICON(FAST_BACKWARD), ICON(FAST_FORWARD), ICON(FAX), ICON(FEMALE), ICON(FIGHTER_JET), ICON(FILE), ICON(FILES_O),
    ICON(FILE_ARCHIVE_O), ICON(FILE_AUDIO_O), ICON(FILE_CODE_O), ICON(FILE_EXCEL_O), ICON(FILE_IMAGE_O),
    ICON(FILE_MOVIE_O), ICON(FILE_O), ICON(FILE_PDF_O), ICON(FILE_PHOTO_O), ICON(FILE_PICTURE_O),
    ICON(FILE_POWERPOINT_O), ICON(FILE_SOUND_O), ICON(FILE_TEXT), ICON(FILE_TEXT_O), ICON(FILE_VIDEO_O),
    ICON(FILE_WORD_O), ICON(FILE_ZIP_O), ICON(FILM), ICON(FILTER), ICON(FIRE), ICON(FIRE_EXTINGUISHER), ICON(FLAG),
    ICON(FLAG_CHECKERED), ICON(FLAG_O), ICON(FLASH), ICON(FLASK), ICON(FLICKR), ICON(FLOPPY_O), ICON(FOLDER),
    ICON(FOLDER_O), ICON(FOLDER_OPEN), ICON(FOLDER_OPEN_O), ICON(FONT), ICON(FORWARD), ICON(FOURSQUARE),
    ICON(FROWN_O), ICON(GAMEPAD), ICON(GAVEL), ICON(GBP), ICON(GE), ICON(GEAR), ICON(GEARS), ICON(GIFT), ICON(GIT),
    ICON(GITHUB), ICON(GITHUB_ALT), ICON(GITHUB_SQUARE), ICON(GITTIP), ICON(GIT_SQUARE), ICON(GLASS), ICON(GLOBE),
    ICON(GOOGLE), ICON(GOOGLE_PLUS), ICON(GOOGLE_PLUS_SQUARE), ICON(GRADUATION_CAP), ICON(GROUP), ICON(HACKER_NEWS),
    ICON(HAND_O_DOWN), ICON(HAND_O_LEFT), ICON(HAND_O_RIGHT), ICON(HAND_O_UP), ICON(HDD_O), ICON(HEADER),
    ICON(HEADPHONES), ICON(HEART), ICON(HEART_O), ICON(HISTORY), ICON(HOME), ICON(HOSPITAL_O), ICON(HTML5),
    ICON(H_SQUARE), ICON(IMAGE), ICON(INBOX), ICON(INDENT), ICON(INFO), ICON(INFO_CIRCLE), ICON(INR),
    ICON(INSTAGRAM), ICON(INSTITUTION), ICON(ITALIC), ICON(JOOMLA), ICON(JPY), ICON(JSFIDDLE), ICON(KEY),
    ICON(KEYBOARD_O), ICON(KRW), ICON(LANGUAGE), ICON(LAPTOP), ICON(LEAF), ICON(LEGAL), ICON(LEMON_O),
    ICON(LEVEL_DOWN), ICON(LEVEL_UP), ICON(LIFE_BOUY), ICON(LIFE_RING), ICON(LIFE_SAVER), ICON(LIGHTBULB_O),
    ICON(LINE_CHART), ICON(LINK), ICON(LINKEDIN), ICON(LINKEDIN_SQUARE), ICON(LINUX), ICON(LIST), ICON(LIST_ALT),
    ICON(LIST_OL), ICON(LIST_UL), ICON(LOCATION_ARROW), ICON(LOCK), ICON(LONG_ARROW_DOWN), ICON(LONG_ARROW_LEFT),
    ICON(LONG_ARROW_RIGHT), ICON(LONG_ARROW_UP), ICON(MAGIC), ICON(MAGNET), ICON(MAIL_FORWARD), ICON(MAIL_REPLY),
    ICON(MAIL_REPLY_ALL), ICON(MALE), ICON(MAP_MARKER), ICON(MAXCDN), ICON(MEDKIT), ICON(MEH_O), ICON(MICROPHONE),
    ICON(MICROPHONE_SLASH), ICON(MINUS), ICON(MINUS_CIRCLE), ICON(MINUS_SQUARE), ICON(MINUS_SQUARE_O), ICON(MOBILE),
    ICON(MOBILE_PHONE), ICON(MONEY), ICON(MOON_O), ICON(MORTAR_BOARD), ICON(MUSIC), ICON(NAVICON), ICON(OPENID),
    ICON(OUTDENT), ICON(PAGELINES), ICON(PAINT_BRUSH), ICON(PAPERCLIP), ICON(PAPER_PLANE), ICON(PAPER_PLANE_O),
    ICON(PARAGRAPH), ICON(PASTE), ICON(PAUSE), ICON(PAW), ICON(PENCIL), ICON(PENCIL_SQUARE), ICON(PENCIL_SQUARE_O),
    ICON(PHONE), ICON(PHONE_SQUARE), ICON(PHOTO), ICON(PICTURE_O), ICON(PIED_PIPER), ICON(PIED_PIPER_ALT),
    ICON(PIED_PIPER_SQUARE), ICON(PINTEREST), ICON(PINTEREST_SQUARE), ICON(PLANE), ICON(PLAY), ICON(PLAY_CIRCLE),
    ICON(PLAY_CIRCLE_O), ICON(PLUG), ICON(PLUS), ICON(PLUS_CIRCLE), ICON(PLUS_SQUARE), ICON(PLUS_SQUARE_O),
    ICON(POWER_OFF), ICON(PRINT), ICON(PUZZLE_PIECE), ICON(QQ), ICON(QRCODE), ICON(QUESTION), ICON(QUESTION_CIRCLE),
    ICON(QUOTE_LEFT), ICON(QUOTE_RIGHT), ICON(RA), ICON(RANDOM), ICON(REBEL), ICON(RECYCLE), ICON(REDDIT),
    ICON(REDDIT_SQUARE), ICON(REFRESH), ICON(REMOVE), ICON(RENREN), ICON(REORDER), ICON(REPEAT), ICON(REPLY),
    ICON(REPLY_ALL), ICON(RETWEET), ICON(RMB), ICON(ROAD), ICON(ROCKET), ICON(ROTATE_LEFT), ICON(ROTATE_RIGHT),
    ICON(ROUBLE), ICON(RSS), ICON(RSS_SQUARE), ICON(RUB), ICON(RUBLE), ICON(RUPEE), ICON(SAVE), ICON(SCISSORS),
    ICON(SEARCH), ICON(SEARCH_MINUS), ICON(SEARCH_PLUS), ICON(SEND), ICON(SEND_O), ICON(SHARE), ICON(SHARE_ALT),
    ICON(SHARE_ALT_SQUARE), ICON(SHARE_SQUARE), ICON(SHARE_SQUARE_O), ICON(SHIELD), ICON(SHOPPING_CART),
    ICON(SIGNAL), ICON(SIGN_IN), ICON(SIGN_OUT), ICON(SITEMAP), ICON(SKYPE), ICON(SLACK), ICON(SLIDERS),
    ICON(SMILE_O), ICON(SNOWFLAKE_O), ICON(SORT), ICON(SORT_ALPHA_ASC), ICON(SORT_ALPHA_DESC),
    ICON(SORT_AMOUNT_ASC), ICON(SORT_AMOUNT_DESC), ICON(SORT_ASC), ICON(SORT_DESC), ICON(SORT_DOWN),
    ICON(SORT_NUMERIC_ASC), ICON(SORT_NUMERIC_DESC), ICON(SORT_UP), ICON(SOUNDCLOUD), ICON(SPACE_SHUTTLE),
    ICON(SPINNER), ICON(SPOON), ICON(SPOTIFY), ICON(SQUARE), ICON(SQUARE_O), ICON(STACK_EXCHANGE),
    ICON(STACK_OVERFLOW), ICON(STAR), ICON(STAR_HALF), ICON(STAR_HALF_EMPTY), ICON(STAR_HALF_FULL),
    ICON(STAR_HALF_O), ICON(STAR_O), ICON(STEAM), ICON(STEAM_SQUARE), ICON(STEP_BACKWARD), ICON(STEP_FORWARD),
    ICON(STETHOSCOPE), ICON(STOP), ICON(STRIKETHROUGH), ICON(STUMBLEUPON), ICON(STUMBLEUPON_CIRCLE),
    ICON(SUBSCRIPT), ICON(SUITCASE), ICON(SUN_O), ICON(SUPERSCRIPT), ICON(SUPPORT), ICON(TABLE), ICON(TABLET),
    ICON(TACHOMETER), ICON(TAG), ICON(TAGS), ICON(TASKS), ICON(TAXI), ICON(TENCENT_WEIBO), ICON(TERMINAL),
    ICON(TEXT_HEIGHT), ICON(TEXT_WIDTH), ICON(TH), ICON(THUMBS_DOWN), ICON(THUMBS_O_DOWN), ICON(THUMBS_O_UP),
    ICON(THUMBS_UP), ICON(THUMB_TACK), ICON(TH_LARGE), ICON(TH_LIST), ICON(TICKET), ICON(TIMES), ICON(TIMES_CIRCLE),
    ICON(TIMES_CIRCLE_O), ICON(TINT), ICON(TOGGLE_DOWN), ICON(TOGGLE_LEFT), ICON(TOGGLE_RIGHT), ICON(TOGGLE_UP),
    ICON(TRASH_O), ICON(TREE), ICON(TRELLO), ICON(TROPHY), ICON(TRUCK), ICON(TRY), ICON(TUMBLR),
    ICON(TUMBLR_SQUARE), ICON(TURKISH_LIRA), ICON(TWITTER), ICON(TWITTER_SQUARE), ICON(UMBRELLA), ICON(UNDERLINE),
    ICON(UNDO), ICON(UNIVERSITY), ICON(UNLINK), ICON(UNLOCK), ICON(UNLOCK_ALT), ICON(UNSORTED), ICON(UPLOAD),
    ICON(USD), ICON(USER), ICON(USERS), ICON(USER_MD), ICON(VIDEO_CAMERA), ICON(VIMEO_SQUARE), ICON(VINE), ICON(VK),
    ICON(VOLUME_DOWN), ICON(VOLUME_OFF), ICON(VOLUME_UP), ICON(WARNING), ICON(WECHAT), ICON(WEIBO), ICON(WEIXIN),
    ICON(WHEELCHAIR), ICON(WINDOWS), ICON(WON), ICON(WORDPRESS), ICON(WRENCH), ICON(XING), ICON(XING_SQUARE),
    ICON(YAHOO), ICON(YEN), ICON(YOUTUBE), ICON(YOUTUBE_PLAY), ICON(YOUTUBE_SQUARE),
};
#pragma pop_macro("LINUX")
#undef ICON

// Returns the first code point of the text, or 0 for an empty string. Dereferencing the
// CharPointer_UTF8 decodes a whole multi-byte sequence, so WRENCH's three bytes give 0xf0ad, as
// the third test expects, rather than its first byte.
juce::juce_wchar codePointOf(juce::CharPointer_UTF8 text)
{
    return text.getAddress()[0] == 0 ? 0 : *text;
}

// Fixture on the shared UiTest base; its static helpers render a string into a fixed canvas and
// compare two renders, so every image test uses the same layout.
class FontAwesomeTest : public zolt::testing::UiTest
{
protected:
    // The text drawn centred into a 40 x 40 box in the middle of an 80 x 80 black image.
    static juce::Image draw(const juce::String& text, const juce::Font& font)
    {
        // The last argument clears the image, and the black fill below also sets every pixel, so
        // any non-black pixel afterwards is ink from the text.
        juce::Image image(juce::Image::RGB, 80, 80, true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::black);
        g.setColour(juce::Colours::white);
        g.setFont(font);
        // The final false turns ellipses off, so text too big for the box is drawn as is and
        // spills out, where hasInkOutside catches it, instead of being shortened.
        g.drawText(text, iconBox, juce::Justification::centred, false);
        return image;
    }

    // Walks a's dimensions and stops at the first differing pixel. Both images are expected to
    // have the same size; every image here comes from draw and is 80 x 80.
    static bool samePixels(const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    }

    // A font made from the embedded typeface; 32 px leaves a margin within the 40 px box, so a
    // correctly sized glyph keeps all its ink inside it.
    static juce::Font iconFont() { return juce::Font(FontAwesome_ptr).withHeight(32.0f); }

    // Leaves a 20 px black border around the box on the 80 x 80 canvas, the strip in which
    // hasInkOutside looks for overflow.
    static inline const juce::Rectangle<int> iconBox{ 20, 20, 40, 40 };
};

// FontAwesomeData and FontAwesome_ptr come from the widget header; this pins the embedded data's
// size in bytes and the typeface's reported name and style.
TEST_F(FontAwesomeTest, EmbedsFontAwesome47)
{
    EXPECT_EQ(FontAwesomeData::fontawesomewebfont_ttfSize, 165548);
    // ASSERT rather than EXPECT: the lines below dereference the typeface and must not run on
    // null.
    ASSERT_NE(FontAwesome_ptr.get(), nullptr);
    EXPECT_EQ(FontAwesome_ptr->getName(), "FontAwesome");
    EXPECT_EQ(FontAwesome_ptr->getStyle(), "Regular");
}

// Walks offeredIcons once. For each name it checks the encoding, the range, and that the typeface
// has a drawn glyph, and it collects the code points for the alias count at the end.
TEST_F(FontAwesomeTest, EveryOfferedNameIsOneMappedCharacterOfThePrivateUseArea)
{
    // Counts entries, aliases included.
    EXPECT_EQ(offeredIcons.size(), 508u);
    std::set<juce::juce_wchar> codePoints;
    for (const auto& icon : offeredIcons)
    {
        SCOPED_TRACE(icon.name);
        // Unsigned bytes, so the lead byte compares with 0xef without a signed char turning
        // negative.
        const auto* bytes = reinterpret_cast<const unsigned char*>(icon.text.getAddress());
        // Three bytes is one three-byte UTF-8 sequence, that is, exactly one character. ASSERT
        // ends the test before bytes[0] or the decode below is read with a wrong length.
        ASSERT_EQ(std::strlen(icon.text.getAddress()), 3u);
        // In UTF-8, a three-byte sequence led by 0xef encodes U+F000 to U+FFFF; the range checks
        // below narrow it further.
        EXPECT_EQ(bytes[0], 0xef);
        const auto codePoint = codePointOf(icon.text);
        // 0xf2dc is the highest code point accepted, the one SNOWFLAKE_O has in the next test.
        EXPECT_GE(codePoint, 0xf000);
        EXPECT_LE(codePoint, 0xf2dc);
        // A set, so alias names that share a code point are counted once.
        codePoints.insert(codePoint);

        // The font's character map holds the icon: its glyph has an outline.
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        // The typeface maps the string to glyph numbers; one character must produce exactly one
        // glyph.
        FontAwesome_ptr->getGlyphPositions(juce::String(icon.text), glyphs, offsets);
        ASSERT_EQ(glyphs.size(), 1);
        // Expects the glyph number to equal the code point, which is how this test confirms the
        // typeface's character map holds the icon.
        EXPECT_EQ(glyphs[0], static_cast<int>(codePoint));
        juce::Path outline;
        // A mapped but empty glyph would pass the checks above; a true return with non-empty
        // bounds shows there is something to draw.
        EXPECT_TRUE(FontAwesome_ptr->getOutlineForGlyph(glyphs[0], outline));
        EXPECT_FALSE(outline.getBounds().isEmpty());
    }
    // Aliases share one code point.
    EXPECT_EQ(codePoints.size(), 443u);
}

TEST_F(FontAwesomeTest, TheIconsTheProgramDrawsHaveTheirCodePoints)
{
    // Expected code points for the icons the program draws, including alias groups that must
    // agree: REMOVE and TIMES; BARS, NAVICON and REORDER.
    const struct
    {
        juce::CharPointer_UTF8 icon;
        juce::juce_wchar codePoint;
    } cases[] = {
        { FontAwesomeIcons::WRENCH, 0xf0ad },      { FontAwesomeIcons::REMOVE, 0xf00d },
        { FontAwesomeIcons::TIMES, 0xf00d },       { FontAwesomeIcons::MINUS, 0xf068 },
        { FontAwesomeIcons::SQUARE_O, 0xf096 },    { FontAwesomeIcons::POWER_OFF, 0xf011 },
        { FontAwesomeIcons::CARET_UP, 0xf0d8 },    { FontAwesomeIcons::CARET_RIGHT, 0xf0da },
        { FontAwesomeIcons::CARET_DOWN, 0xf0d7 },  { FontAwesomeIcons::CARET_LEFT, 0xf0d9 },
        { FontAwesomeIcons::LOCK, 0xf023 },        { FontAwesomeIcons::ARROW_LEFT, 0xf060 },
        { FontAwesomeIcons::ARROW_RIGHT, 0xf061 }, { FontAwesomeIcons::CHEVRON_LEFT, 0xf053 },
        { FontAwesomeIcons::CHEVRON_RIGHT, 0xf054 }, { FontAwesomeIcons::SEARCH, 0xf002 },
        { FontAwesomeIcons::BARS, 0xf0c9 },        { FontAwesomeIcons::NAVICON, 0xf0c9 },
        { FontAwesomeIcons::REORDER, 0xf0c9 },     { FontAwesomeIcons::SNOWFLAKE_O, 0xf2dc },
        // Not in the font under this old name: the icon it was an alias of.
        { FontAwesomeIcons::PIED_PIPER_SQUARE, 0xf2ae },
    };
    // std::hex prints the expected value in hex on failure, so it can be read against the table.
    for (const auto& c : cases)
        EXPECT_EQ(codePointOf(c.icon), c.codePoint) << std::hex << c.codePoint;

    // Reads four bytes from the constant, the three UTF-8 bytes plus the terminator, so the check
    // also shows the text ends after one character.
    const auto* wrench = reinterpret_cast<const unsigned char*>(FontAwesomeIcons::WRENCH.getAddress());
    EXPECT_EQ(std::vector<unsigned char>(wrench, wrench + 4), (std::vector<unsigned char>{ 0xef, 0x82, 0xad, 0 }));
}

// Builds the missing-glyph reference first, by drawing WRENCH in a plain 32 px text font, then
// compares each icon against it.
TEST_F(FontAwesomeTest, DrawsEachIconInsideItsBoxAndNoPictogramInATextFont)
{
    // A text font has no glyph at these code points: every icon comes out as the same missing-glyph mark.
    const auto missingGlyph = draw(juce::String(FontAwesomeIcons::WRENCH), juce::Font(32.0f));
    // The icons the program draws; each is rendered twice, once in the icon font and once in a
    // text font.
    for (const auto& icon : { FontAwesomeIcons::WRENCH, FontAwesomeIcons::REMOVE, FontAwesomeIcons::MINUS,
                              FontAwesomeIcons::SQUARE_O, FontAwesomeIcons::POWER_OFF, FontAwesomeIcons::CARET_UP,
                              FontAwesomeIcons::CARET_RIGHT, FontAwesomeIcons::CARET_DOWN,
                              FontAwesomeIcons::CARET_LEFT, FontAwesomeIcons::LOCK, FontAwesomeIcons::SEARCH })
    {
        // Traced by code point, since these constants carry no name.
        SCOPED_TRACE(codePointOf(icon));
        const auto image = draw(juce::String(icon), iconFont());
        // Some non-black pixel inside the box: the glyph was drawn.
        EXPECT_TRUE(hasInk(image, iconBox, juce::Colours::black));
        // No ink outside the box: the glyph fits.
        EXPECT_FALSE(hasInkOutside(image, iconBox, juce::Colours::black));
        // Not the fallback mark, so the ink is the icon font's own glyph.
        EXPECT_FALSE(samePixels(image, missingGlyph));

        // The same code point in the default 32 px text font matches the WRENCH render made in
        // that font. Every tested code point therefore falls back to one identical mark; had the
        // text font a real glyph at any of them, the images would differ.
        EXPECT_TRUE(samePixels(draw(juce::String(icon), juce::Font(32.0f)), missingGlyph));
    }
}

// REMOVE and TIMES share 0xf00d in the previous test, so their renders match pixel for pixel.
// MINUS has 0xf068, and the check against it shows that samePixels can also fail.
TEST_F(FontAwesomeTest, AliasesDrawTheSameGlyphAndOtherIconsDiffer)
{
    const auto remove = draw(juce::String(FontAwesomeIcons::REMOVE), iconFont());
    EXPECT_TRUE(samePixels(remove, draw(juce::String(FontAwesomeIcons::TIMES), iconFont())));
    EXPECT_FALSE(samePixels(remove, draw(juce::String(FontAwesomeIcons::MINUS), iconFont())));
}
} // namespace
