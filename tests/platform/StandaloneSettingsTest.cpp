/*
 * Holds JUCE settings files up to a gate that answers with text: an empty string means the
 * framework may read the file, and anything else is the sentence telling why not. The tests first
 * judge bare text, both refused and accepted, then real files on disk, where pipes, links, devices
 * and size matter before any content does. One test writes through juce::PropertiesFile, passes
 * the result through the gate and reads it back, which ties the gate to what the framework
 * produces. Further tests cover renaming a refused file without overwriting an earlier one, and
 * the sum that measures how costly references in attribute values are. The file tests build their
 * cases in a scratch folder and delete it as their last step.
 */
#include "platform/StandaloneSettings.h"
#include "support/HostileFiles.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace sorvane::standalone
{
namespace
{
/** A settings file the Standalone saved when it was closed after a first run, byte for byte (no audio device on that
    machine: its device setup is empty). */
const char* const realRunSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "\r\n"
    "<PROPERTIES>\r\n"
    "  <VALUE name=\"filterState\" val=\"4817.VMjLgfrD...O+fWarAhckI2bo8la8HRLt.iHfTlai8FYo41Y8HRUTYTK3HxO9."
    "BOS8jTVEjSEAxZkkmXuElbj0iHvHBHkQVZz8lbSMVXrUFQkM1Z8HBLtfSN4jSN4jyM1DSM3DCMxDiHfL1atQmbuwFakIGTx8lYow"
    "VY8Hhau4VYh.Bbx81YxEVa8HBLh.RcyUlbPEFcigVOhHBHvEFciglQowVY8HhHfjlaoQGTgQ2Xn0iHvHBHvE1XqwTXhUFa8HhHf7"
    "lbhkFcCg1aoMVYy0iH1HBHlkFakITXxMDZuk1XkMWOhXiHfL2XuAWYO4VOhDiHfzVZ3UlbF81X0MWOh.iHfDWcgQlQuMVcy0iHvH"
    "BHysVdRUlckI2bk0iHvHBHysVdRElaj8Va8HBLh.xbqk2TkUFY8HRLh.BaoYWY8HBLh.BaoYWYSQWXxQWOhHBHrklckozbu4VOhH"
    "BHrklckQUZzwVY8HhHfvVZ1UlQowVY8HhH9vCTAIUPMARZj0iHgI1buImXh.hcgwVck0iHv3xLzjSN4jSN4PCLyjSMyTSMh7hO7."
    "UPRETSfjFY8HRXoIGauM1Zh.hcgwVck0iHv3BLh7hO7.UPRETSfjFY8HRXzQWXislHfXWXrUWY8HRKw3BLh7hO7.UPRETSfjFY8H"
    "RX0Q2aKkFarIBH1EFa0UVOhDiKvHxK9vCTAIUPMARZj0iHhUlajIUXtcVYh.hcgwVck0iHw3BLh7hO7.UPRETSfjFY8HhXoE1bDI"
    "WZlQmHfXWXrUWY8HBLt.iHu3COPEjTA0DHoQVOhHVZgMmQrElbkIBH1EFa0UVOh.iKvHxK9vCTAIUPMARZj0iHhkVXycDagM2bh."
    "hcgwVck0iHv3BLh7hO7.UPRETSfjFY8HhXoE1bHEFauIBH1EFa0UVOh.iKvHxK9vCTAIUPMARZj0iHhkVXygzarw1a2IBH1EFa0U"
    "VOh.iKvHxK9vCTAIUPMARZj0iHhkVXykjbu4lHfXWXrUWY8HBLtLSN4jSN4jyM1DSM3DCMxDiHu3COPEjTA0DHoQVOhHVZgMGUoQ"
    "VYh.hcgwVck0iHv3BLh7hO7.UPRETSfjFY8HhXuQVdh.hcgwVck0iHv3BLh7hO7.UPRETSfjFY8HxXxE1XqwVYh.hcgwVck0iHv3"
    "BLh7hO7.UPRETSfjFY8HBYkMVX4IBH1EFa0UVOhzBLtTiHu3COPEjTA0DHoQVOhPVYzUmakIBH1EFa0UVOh.iKvHxK9vCTAIUPMA"
    "RZj0iHkQ1YkIBH1EFa0UVOh.iK0HxK9vCTAIUPMARZj0iHk0lXkI2bh.hcgwVck0iHv3BLh7hO7.UPRETSfjFY8HRYtYWPs8VctQ"
    "mHfXWXrUWY8HBLt.iHu3COPEjTA0DHoQVOhTla1EDczE1XqIBH1EFa0UVOh.iKvTCLv.CLv.CMzbCLyPCNyXiHu3COPEjTA0DHoQ"
    "VOhTla1QTYiEVdh.hcgwVck0iHv3BNv.CLv.CLwDSNx.SNxjiHu3COPEjTA0DHoQVOhTla1QTYyQmHfXWXrUWY8HBLt.iHu3COPE"
    "jTA0DHoQVOhTla1MUcyQWXo4lHfXWXrUWY8HBLtTiHu3COPEjTA0DHoQVOhXVZrUlPgI2bh.hcgwVck0iHw3BLh7hO7.UPRETSfj"
    "FY8HhYowVYB81ayQmHfXWXrUWY8HBLt.iHu3COPEjTA0DHoQVOhXVZrUlTkQmboclHfXWXrUWY8HBLt.iHu3COPEjTA0DHoQVOhX"
    "VZrU1T441Xh.hcgwVck0iHv3BLh7hO7.UPRETSfjFY8HhYxEVakIBH1EFa0UVOhzBLtDSN4jSN4jCN3.yM4.yMwHxK9vCTAIUPMA"
    "RZj0iHmEFckIBH1EFa0UVOh.iKvHxK9vCTAIUPMARZj0iHmwVZjUlHfXWXrUWY8HhL03BLh7hO7.UPRETSfjFY8HxYxEVZt0zbh."
    "hcgwVck0iH1.iKvHxK9vCTAIUPMARZj0iHmIWX1kFc4IBH1EFa0UVOh.iKx.CLv.CLv.iL4fCLxLiLxHxK9vCTAIUPMARZj0iHn8"
    "FajIBH1EFa0UVOh.iKvHxK9vCTAIUPMARZj0iHnUGarIBH1EFa0UVOh.iKvHxK9vCTAIUPMARZj0iHo4FckImcgwlHfXWXrUWY8H"
    "RLt.iHu3COPEjTA0DHoQVOhvVY1UFah.hcgwVck0iHwHiKvHxK9vCTAIUPMARZj0iHrY1axPTYvQGZh.hcgwVck0iHv3BLh7hO7."
    "UPRETSfjFY8HBal8lLDU1bzIBH1EFa0UVOh.iKvHxK9vCTAIUPMARZj0iHrY1ax.EZgMWYh.hcgwVck0iHv3BLh7hO7.UPRETSfj"
    "FY8HBal8lLREFckIBH1EFa0UVOh.iKxPSN4jSN4fSMvjCN3LCN3HxK9vCTAIUPMARZj0iHrY1axLEZgAWYh.hcgwVck0iHv3BLh7"
    "hO7.UPRETSfjFY8HBal8lLSkmaiIBH1EFa0UVOh.iKvHxK9vCTAIUPMARZj0iHrY1ayPTYvQGZh.hcgwVck0iHv3BLh7hO7.UPRE"
    "TSfjFY8HBal81LDU1bzIBH1EFa0UVOh.iKvHxK9vCTAIUPMARZj0iHrY1ay.EZgMWYh.hcgwVck0iHv3BLh7hO7.UPRETSfjFY8H"
    "Bal81LREFckIBH1EFa0UVOh.iKxPSN4jSN4fSMvjCN3LCN3HxK9vCTAIUPMARZj0iHrY1ayLEZgAWYh.hcgwVck0iHv3BLh7hO7."
    "UPRETSfjFY8HBal81LSkmaiIBH1EFa0UVOh.iKvHxK9vCTAIUPMARZj0iHrY1azPTYvQGZh.hcgwVck0iHv3BLh7hO7.UPRETSfj"
    "FY8HBal8FMDU1bzIBH1EFa0UVOh.iKvHxK9vCTAIUPMARZj0iHrY1az.EZgMWYh.hcgwVck0iHv3BLh7hO7.UPRETSfjFY8HBal8"
    "FMREFckIBH1EFa0UVOh.iKxPSN4jSN4fSMvjCN3LCN3HxK9vCTAIUPMARZj0iHrY1azLEZgAWYh.hcgwVck0iHv3BLh7hO7.UPRE"
    "TSfjFY8HBal8FMSkmaiIBH1EFa0UVOh.iKvHxK9vCTAIUPMARZj0iHrY1aDUFbzglHfXWXrUWY8HBLt.iHu3COPEjTA0DHoQVOhv"
    "lYuQTYyQmHfXWXrUWY8HBLt.iHu3COPEjTA0DHoQVOhvlYuAEZgMWYh.hcgwVck0iHv3BLh7hO7.UPRETSfjFY8HBal8lTgQWYh."
    "hcgwVck0iHv3hLzjSN4jSN3TCL4fCNyfCNh7hO7.UPRETSfjFY8HBal81TnEFbkIBH1EFa0UVOh.iKvHxK9vCTAIUPMARZj0iHrY"
    "1aSkmaiIBH1EFa0UVOh.iKvHxK9vCTAIUPMARZj0iHs8FYWgVYkwVPs8VctQmHfXWXrUWY8HBLtXCLv.CLv.iLyfCMwfSM2jiHu3"
    "COPEjTA0DHoQVOhz1ajcEZkUFaDU1bzIBH1EFa0UVOhDiKvHxK9vCTAIUPMARZj0iHs8lauIBH1EFa0UVOhDiKvHxK9vCTAIUPMA"
    "RZj0iHs81atYTYkQlXgM1Zh.hcgwVck0iHv3xLzjSN4jSN4PCLyjSMyTSMh7hO7.UPRETSfjFY8HRau8laMkFdh.hcgwVck0iHv3"
    "hLv.CLv.CLvHSN3.iLyHiLh7hO7.UPRETSfjFY8HRau8laO4lHfXWXrUWY8HBLt.iHu3COPEjTA0DHoQVOhz1au4FTo41YP8lamI"
    "BH1EFa0UVOh.iKvHxK9vCTAIUPMARZj0iHs81atQUZsUlHfXWXrUWY8HxLt.iHu3COPEjTA0DHoQVOhzFbkIBH1EFa0UVOh.iKvH"
    "xK9vCTAIUPMARZj0iHsAWYBUlajIBH1EFa0UVOhHiKvHxK9vCTAIUPMARZj0iHsAWYSwVZjUFQkMGch.hcgwVck0iHx3BLh7hO7."
    "UPRETSfjFY8HRa0QWYFkFakIBH1EFa0UVOh.iKvHxK9vCTAIUPMARZj0iHsUGck4zaoMWYh.hcgwVck0iHv3BLh7hO7.UPRETSfj"
    "FY8HRa0QWYPEVZxIBH1EFa0UVOh.iKvHxK9vCTAIUPMARZj0iHsUGckcUX1UlHfXWXrUWY8HBLt.iHu3COPEjTA0DHoQVOh3VY0Q"
    "mbgwlHfXWXrUWY8HBLt.iHu3COPEjTA0DHoQVOh7lbhkFch.hcgwVck0iHx3BLh7hO7.UPRETSfjFY8HBbgklbh.hcgwVck0iHv3"
    "BNv.CLv.CLwDSNx.SNxjiHu3COPEjTA0DHoQVOh.WZzMFZh.hcgwVck0iHv3BLh7hO7.UPRETSfjFY8HBbxU1byUmbkETauUmazI"
    "BH1EFa0UVOh.iKvHxK9vCTAIUPMARZj0iHvIWYyMWcxUFQkMGch.hcgwVck0iHv3BLh7hO7.UPRETSfjFY8HhbkwVYgMWYh.hcgw"
    "Vck0iHs.iK3jSN4jSN4biMwTCNwPiLwHxK9vCTAIUPMARZj0iHxU1bu4VXtMVYh.hcgwVck0iHv3BLh7hO7.UPRETSfjFY8HhbkQ"
    "mbuITXxMmHfXWXrUWY8HRLt.iHu3COPEjTA0DHoQVOhHWYzI2amIWXjUlHfXWXrUWY8HBLt.iHu3COPEjTA0DHoQVOhHWYzI2amI"
    "WXjU1Tuw1ah.hcgwVck0iHv3BLh7hO7.UPRETSfjFY8Hxbg0FbrUFSkYWYrIBH1EFa0UVOh.iKvHxK9vCTAIUPMARZj0iHyEVavw"
    "VYR81azIBH1EFa0UVOhXCLt.iHu3COPEjTA0DHoQVOhLWXsAGakQUctUlHfXWXrUWY8HBLt.iHu3COPEjTA0DHoQVOhLGZo0VakI"
    "mHfXWXrUWY8HBLtDCLv.CLv.CLwPSNvDSL1DiHu3COPEjTA0DHoQVOhLGbgMVYh.hcgwVck0iHv3RLwjSN4jSN4byLwbyM4DiHu3"
    "COPEjTA0DHoQVOhLWcyQWXo4lHfXWXrUWY8HRKv3hL0HxK9vCTAIUPMARZj0iHzUVavwjYuQTYvQGZh.hcgwVck0iHv3BLh7hO7."
    "UPRETSfjFY8HBck0FbLY1aREFckIBH1EFa0UVOh.iKxPSN4jSN4fSMvjCN3LCN3HxK9vCTAIUPMARZj0iHzUVavwjYuMUdtMlHfX"
    "WXrUWY8HBLt.iHu3COPEjTA0DHoQVOhPWYsAWYxI0auQmHfXWXrUWY8HBLt.iHu3COPEjTA0DHoQVOhPWYsAWYxEVak4Fch.hcgw"
    "Vck0iHv3BLh7hO7.UPRETSfjFY8HBck0FbkIWXzUmbkIBH1EFa0UVOh.iKvHxK9vCTAIUPMARZj0iHz8lakIBH1EFa0UVOhzBLtD"
    "SN4jSN4jCN3.yM4.yMwHxK9vCTAIUPMARZj0iHzIWXtMWZzIBH1EFa0UVOh.iKvHxK9vCTAIUPMARZj0iHzIWXtMWZzITXxMmHfX"
    "WXrUWY8HhMt.iHu3COPEjTA0DHoQVOhPmbg41boQmTgQWYh.hcgwVck0iHw.iKv.CLv.CL4TyL1bCMyHiHu3COPEjTA0DHoQVOhP"
    "mbg41boQ2TkQmHfXWXrUWY8HBLt.iHu3COPEjTA0DHoQVOhPmbg41boQ2T441Xh.hcgwVck0iHv3BLh7hO7.UPRETSfjFY8HBcxU"
    "Vauw1aREFckIBH1EFa0UVOhTiKvHxK9vCTAIUPMARZj0iH1UFauMVZzk2P0ImckIBH1EFa0UVOh.iKvHxK9vCTAIUPMARZj0iH1U"
    "FauMVZzkGUuQ0atUlHfXWXrUWY8HBLtLCM4jSN4jSNz.yL4TyL0TiHu3COPEjTA0DHoQVOhbWXtQVYxIBH1EFa0UVOh.iKvHxK9v"
    "CTAIUPMARZj0iH2ElckIBH1EFa0UVOh.iKvHxK9vCTAIUPMARZj0iH2ElckwTY1UFah.hcgwVck0iHw3BLh7hO7.UPRETSfjFY8H"
    "xckU1Zh.hcgwVck0iHv3BLh7hO7.UPRETSfjFY8Hxcnk1bvQTYtMWZzkmHfXWXrUWY8HBLtPCLv.CLv.CL0jiMvPiMzTiHu3COPE"
    "jTA0DHoQVOhbGZoMGbRUFakE1bkIBH1EFa0UVOh.iKyPSN4jSN4jCMvLSN0LSM0HxK9vCTAIUPMARZj0iH2gVZyA2T441Xh.hcgw"
    "Vck0iHv3BLh7hO7.UPRETSfjFY8Hxcnk1bvQ0atUlHfXWXrUWY8HBLtTSMv.CLv.SLwjiLvjiL4HxK9vCTAIUPMARZj0iH2kFYzg"
    "lHfXWXrUWY8HBLtLCM4jSN4jSNz.yL4TyL0TiHu3COskFYo0TXv4COhklajAxXi0iHwDiHf.WXxEVa8HxbvE1XkIxK9viXo4FYfL"
    "1X8HhLxHBHvElbg0VOhLGZo0VakImHu3COuzVZjkVSgAmO77xTOIkUA4TQ9..\"/>\r\n"
    "  <VALUE name=\"windowX\" val=\"329\"/>\r\n"
    "  <VALUE name=\"windowY\" val=\"139\"/>\r\n"
    "  <VALUE name=\"audioSetup\" val=\"\"/>\r\n"
    "  <VALUE name=\"shouldMuteInput\" val=\"1\"/>\r\n"
    "</PROPERTIES>\r\n";

/** A settings text with the given entries between the framework's header and its root. */
juce::String settingsWith (const juce::String& entries)
{
    // The entries are pasted in as they stand, neither escaped nor checked, so a caller can put
    // unclosed tags or bare elements under the root. With no entries the result is an empty but
    // well-formed PROPERTIES element.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n" + entries + "</PROPERTIES>\r\n";
}

/** One entry with its value in "val". */
juce::String valueEntry (const juce::String& name, const juce::String& value)
{
    // Neither name nor value is escaped here. A caller that passes "&amp;" gets a reference in the
    // file, and one that wants markup inside the attribute has to run it through escapedXml first.
    return "  <VALUE name=\"" + name + "\" val=\"" + value + "\"/>\r\n";
}

/** XML text as it stands inside an attribute: the markup escaped. */
juce::String escapedXml (const juce::String& xml)
{
    // The ampersand has to go first. Replaced last, it would also hit the ampersands the other
    // steps have just written, and "<" would end up as "&amp;lt;". Text that already holds
    // references gains one more level: "&amp;" becomes "&amp;amp;", which a single parse turns
    // back into "&amp;".
    return xml.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;").replace ("\"", "&quot;");
}

/** A fresh, empty folder for the file cases. */
juce::File standaloneScratch()
{
    // The cases rely on it being empty, since mkfifo and symlink fail when their name already
    // exists.
    return torvik::testing::freshScratchFolder ("torvik-standalone-settings");
}

/** settingsFileProblem, which fails the test when it does not finish (a named pipe opened and waited on). */
juce::String watchedProblem (const juce::File& file, const juce::String& what)
{
    // The lambda holds its own copy of the file, so it doesn't depend on the caller's reference
    // staying alive while it runs. The limit is the same settingsLimitFloor that the oversized
    // case exceeds by one byte.
    return hostile::readWatched ([file] { return settingsFileProblem (file, settingsLimitFloor); }, file, what);
}
} // namespace

// Each case has to be refused for its own reason. Checking only that some sentence comes back
// would let a nesting case pass because its tags are unclosed, for instance.
TEST (StandaloneSettings, TextsTheFrameworkCannotReadSafelyAreRefusedWithASentence)
{
    // The 300,000 tags are never closed, yet the case expects the word "nests". The depth
    // therefore has to be noticed before the missing end tags are, and without descending into
    // every level.
    const auto deep = juce::String::repeatedString ("<a>", 300000);
    // In an attribute this is plain text of 2,700,000 characters with no elements of its own. The
    // nesting appears only once the value is unescaped and parsed as XML a second time, so
    // checking the depth of the outer document alone would miss it.
    const auto deepEscaped = juce::String::repeatedString ("&lt;a&gt;", 300000);
    const auto deviceSetup = juce::String ("<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Out\"/>");

    // Joined once: a string grown entry by entry is copied whole at each one.
    juce::StringArray manyEntries, spreadReferences;
    // Counting up to and including the maximum gives maximumSettingsValues + 1 entries, one more
    // than is allowed. The names differ, so none of them can be folded together as a duplicate.
    for (int i = 0; i <= maximumSettingsValues; ++i)
        manyEntries.add (valueEntry ("v" + juce::String (i), "1"));
    // Each value holds 13,000 references in 65,000 characters. By the measure of
    // attributeReferenceWork that is 845,000,000 for one value and 169,000,000,000 for all 200, so
    // the load lies in the sum and not in one outstanding value.
    for (int i = 0; i < 200; ++i)
        spreadReferences.add (valueEntry ("v" + juce::String (i), juce::String::repeatedString ("&amp;", 13000)));

    // In a saved sound the number before the dot is the count of bytes and each character after it
    // carries six bits. "VMjLgfrD" is 8 characters, or 6 bytes, so a claim of 4817 is too large
    // and a claim of 1 too small. The claim has to be compared with the characters before memory
    // is set aside for it, as the case of two thousand million bytes shows. The second nesting
    // case closes all its tags and puts maximumSettingsDepth elements below PROPERTIES and VALUE,
    // so depth is its only fault.
    const struct
    {
        const char* what;
        juce::String text;
        const char* sentence; ///< a part of the sentence that says why
    } cases[] = {
        { "elements nested 300,000 deep", settingsWith (deep), "nests" },
        { "a device setup nested deeper than any",
          settingsWith ("<VALUE name=\"audioSetup\">" + juce::String::repeatedString ("<a>", maximumSettingsDepth)
                        + juce::String::repeatedString ("</a>", maximumSettingsDepth) + "</VALUE>"),
          "nests" },
        { "a document type",
          "<?xml version=\"1.0\"?><!DOCTYPE PROPERTIES [<!ENTITY e \"x\">]>"
              + settingsWith ({}).fromFirstOccurrenceOf ("<PROPERTIES>", true, false),
          "document type" },
        { "another root", "<?xml version=\"1.0\"?><SORVANE><VALUE name=\"filterState\" val=\"0.\"/></SORVANE>",
          "not a settings file" },
        { "more entries than the Standalone ever writes", settingsWith (manyEntries.joinIntoString ({})),
          "more settings" },
        { "a device setup of escaped XML nested 300,000 deep", settingsWith (valueEntry ("audioSetup", deepEscaped)),
          "audio and MIDI" },
        { "a device setup of escaped XML with a document type",
          settingsWith (valueEntry ("audioSetup", escapedXml ("<!DOCTYPE d [<!ENTITY e \"<b>\">]>" + deviceSetup))),
          "audio and MIDI" },
        { "a device setup of escaped XML that is not well-formed",
          settingsWith (valueEntry ("audioSetup", escapedXml ("<DEVICESETUP deviceType=\"ALSA\">"))), "audio and MIDI" },
        { "another entry of escaped XML nested 300,000 deep", settingsWith (valueEntry ("lastStateFile", deepEscaped)),
          "\"lastStateFile\"" },
        { "a saved sound of -1 bytes", settingsWith (valueEntry ("filterState", "-1.AAAA")), "sound" },
        { "a saved sound of two thousand million bytes", settingsWith (valueEntry ("filterState", "2000000000.AAAA")),
          "sound" },
        { "a saved sound that claims more than its characters hold",
          settingsWith (valueEntry ("filterState", "4817.VMjLgfrD")), "sound" },
        { "a saved sound that claims less than its characters hold",
          settingsWith (valueEntry ("filterState", "1.VMjLgfrD")), "sound" },
        { "a saved sound as an element", settingsWith ("<VALUE name=\"filterState\"><a/></VALUE>"), "sound" },
        { "a megabyte of references in one value",
          settingsWith (valueEntry ("lastStateFile", juce::String::repeatedString ("&amp;", 250000))), "references" },
        { "references spread over many values", settingsWith (spreadReferences.joinIntoString ({})), "references" },
        // The framework's single-line writer, which gives the value its text, crashed on these.
        { "a device setup with an element after text that holds an element",
          settingsWith ("<VALUE name=\"audioSetup\"><a>text<b><c/></b></a></VALUE>"), "audio and MIDI" },
        { "a device setup with an element after text that holds long attributes",
          settingsWith ("<VALUE name=\"audioSetup\"><a>text<b one=\"" + juce::String::repeatedString ("x", 80)
                        + "\" two=\"y\"/></a></VALUE>"),
          "audio and MIDI" },
        { "another entry with an element after text deep inside",
          settingsWith ("<VALUE name=\"lastStateFile\"><a><a>text<a><a/></a></a></a></VALUE>"),
          "\"lastStateFile\"" },
    };
    for (const auto& c : cases)
    {
        // Names the case in the output of a failed check. The checks below don't stop the loop, so
        // one run reports every case that fails.
        SCOPED_TRACE (c.what);
        const auto problem = settingsTextProblem (c.text);
        // Also catches a text that was let through: its answer is empty and has no full stop at
        // the end.
        EXPECT_TRUE (problem.endsWithChar ('.')) << problem;
        // Ties the refusal to the expected reason. Rewording a sentence in the code under test
        // means changing the matching word in the table.
        EXPECT_TRUE (problem.contains (c.sentence)) << problem;
    }
}

// The counterpart of the refusals: a check made too strict would cost a user valid settings, so
// each of these has to give an empty answer. They sit close to refused cases, such as "0." beside
// "-1.AAAA".
TEST (StandaloneSettings, SettingsTheStandaloneWritesAreGivenToTheFramework)
{
    // The names hold references of their own. The text is used once as a real element and once
    // passed through escapedXml, where "&amp;" becomes "&amp;amp;". In that second form the
    // references have to survive the unescaping of the attribute, or the inner XML would no longer
    // parse.
    const auto deviceSetup =
        juce::String ("<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Rock &amp; Roll &quot;Out&quot;\" "
                      "audioDeviceRate=\"48000.0\" audioDeviceBufferSize=\"256\" audioDeviceInChans=\"11\">"
                      "<MIDIINPUT name=\"Keys &amp; Pads\" identifier=\"hw:1,0,0\"/></DEVICESETUP>");
    // An empty saved sound has no count at all, while "0." has a count of zero followed by zero
    // characters. Both are accepted. The device setup appears in both forms it can take in a file,
    // as a child element and as escaped text in "val".
    const struct
    {
        const char* what;
        juce::String text;
    } cases[] = {
        { "a real run's file", realRunSettings },
        { "no entries", settingsWith ({}) },
        { "an empty saved sound", settingsWith (valueEntry ("filterState", {})) },
        { "a saved sound of no bytes", settingsWith (valueEntry ("filterState", "0.")) },
        { "a device setup as an element, names with references",
          settingsWith ("  <VALUE name=\"audioSetup\">" + deviceSetup + "</VALUE>\r\n") },
        { "a device setup as escaped XML", settingsWith (valueEntry ("audioSetup", escapedXml (deviceSetup))) },
        { "a state file's path with references",
          settingsWith (valueEntry ("lastStateFile", "/home/me/Rock &amp; Roll/&quot;live&quot; &lt;1&gt;.state")) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Compared with an empty string instead of tested for emptiness, so that a failure prints
        // the sentence that refused the text.
        EXPECT_EQ (settingsTextProblem (c.text), juce::String());
    }
}

// Refusal here depends first on what kind of thing the name leads to and how large it is. A
// missing file and an empty one are no problem and have to be let through.
TEST (StandaloneSettings, FilesThatAreNotOrdinaryOrTooLargeAreRefusedWithoutReadingThem)
{
    const auto folder = standaloneScratch();
    const auto at = [&folder] (const char* name) { return folder.getChildFile (name); };
    // Returns a std::string by value. The calls below use its c_str() within the same expression,
    // which is as long as the temporary lives; a pointer kept for later would dangle.
    const auto path = [&at] (const char* name) { return at (name).getFullPathName().toStdString(); };

    // The null line ending leaves the text's own "\r\n" as it is, and no byte order mark is
    // written, so the file holds exactly the bytes of the string.
    ASSERT_TRUE (at ("real.settings").replaceWithText (realRunSettings, false, false, nullptr));
    const auto deep = settingsWith (juce::String::repeatedString ("<a>", 300000));
    // An ordinary file of about 900,000 bytes. The round trip test needs more than four million
    // bytes to pass under the same limit, so this one is refused for its content and not for its
    // size.
    ASSERT_TRUE (at ("deep.settings").replaceWithText (deep, false, false, nullptr));
    ASSERT_TRUE (at ("empty.settings").create());
    // The framework's binary forms, which it tries before XML: its compressed one would be inflated without a limit.
    const unsigned char binary[] = { 'P', 'R', 'O', 'P', 1, 0, 0, 0, 1, 0, 0, 0, 'a', 0 };
    const unsigned char compressed[] = { 'C', 'P', 'R', 'P', 0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3 };
    ASSERT_TRUE (at ("binary.settings").replaceWithData (binary, sizeof (binary)));
    ASSERT_TRUE (at ("compressed.settings").replaceWithData (compressed, sizeof (compressed)));
    // A folder under a settings name: it exists, but there is no text in it to read.
    ASSERT_TRUE (at ("folder.settings").createDirectory());
    // Opening a pipe for reading waits until something opens it for writing, which nothing here
    // does. The kind has to be checked before the open, or the call never returns.
    ASSERT_EQ (::mkfifo (path ("pipe.settings").c_str(), 0644), 0);
    // Links are judged by what they lead to. This one is refused like the pipe itself, while the
    // link to real.settings is accepted, so refusing all links or looking only at the link itself
    // would both fail the table.
    ASSERT_EQ (::symlink (path ("pipe.settings").c_str(), path ("pipe-link.settings").c_str()), 0);
    // The device reports a size of zero but never comes to an end when read, so a size check alone
    // would let it through.
    ASSERT_EQ (::symlink ("/dev/zero", path ("zero-link.settings").c_str()), 0);
    ASSERT_EQ (::symlink (path ("real.settings").c_str(), path ("real-link.settings").c_str()), 0);
    {
        // Creates the file empty. The inner scope closes the stream before truncate changes the
        // length by path.
        juce::FileOutputStream sparse (at ("huge.settings"));
        ASSERT_TRUE (sparse.openedOk());
    }
    // Extends the file to one byte over the limit without writing any data. The cast applies to
    // the limit before the addition, so the sum is made in off_t.
    ASSERT_EQ (::truncate (path ("huge.settings").c_str(), (off_t) settingsLimitFloor + 1), 0);

    // "refused" says only whether a sentence has to come back; its wording is checked in the text
    // cases. The name missing.settings is deliberately never created above.
    const struct
    {
        const char* name;
        bool refused;
    } cases[] = {
        { "real.settings", false },   { "real-link.settings", false }, { "missing.settings", false },
        { "empty.settings", false },  { "deep.settings", true },       { "folder.settings", true },
        { "pipe.settings", true },    { "pipe-link.settings", true },  { "zero-link.settings", true },
        { "huge.settings", true },    { "binary.settings", true },     { "compressed.settings", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Goes through the watched call because a mistake with a pipe or the endless device would
        // hang the whole run instead of failing one case.
        const auto problem = watchedProblem (at (c.name), c.name);
        EXPECT_EQ (problem.isNotEmpty(), c.refused) << problem;
    }

    // Looked at, never changed.
    EXPECT_EQ (at ("real.settings").loadFileAsString(), juce::String (realRunSettings));
    // By default JUCE removes links without following them, so the link to the device goes and its
    // target is left alone.
    folder.deleteRecursively();
}

// Guards against the gate and the framework drifting apart: whatever PropertiesFile saves has to
// pass, and the values have to come back unchanged. Escaping is left to the framework here, unlike
// in the hand-built texts.
TEST (StandaloneSettings, WhatTheFrameworkWritesPassesAndReadsBackAsWritten)
{
    const auto folder = standaloneScratch();
    juce::PropertiesFile::Options options;
    options.applicationName = "TORVIK";
    options.filenameSuffix = ".settings";
    // On Linux an absolute path here takes the place of a folder below the user's home, so the
    // file lands in the scratch folder and not among real settings.
    options.folderName = folder.getFullPathName();
    // A negative delay turns off the timed saving, so the file is written by the explicit save()
    // below and not at some point between two setValue calls.
    options.millisecondsBeforeSaving = -1;

    // As the framework's player and window store them, with a large saved sound and names that need references.
    juce::MemoryBlock sound (3 << 20);
    // The fixed seed gives the same bytes on every run. The block is 3 << 20 = 3,145,728 bytes,
    // which at six bits a character becomes 4,194,304 characters plus the count in front. The
    // saved file has to fit within settingsLimitFloor with that in it.
    juce::Random (51).fillBitsRandomly (sound.getData(), sound.getSize());
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "ALSA");
    // Holds each character that needs a reference in an attribute, the ampersand, the quotes and
    // both angle brackets, so a slip in escaping shows up in the comparison after reading.
    setup.setAttribute ("audioOutputDeviceName", "Rock & Roll \"Out\" <1>");
    setup.setAttribute ("audioDeviceRate", 48000.0);
    setup.createNewChildElement ("MIDIINPUT")->setAttribute ("name", "Keys & Pads");
    {
        // The writer lives only in this scope and is gone before the file is judged and read
        // again.
        juce::PropertiesFile settings (options);
        settings.setValue ("filterState", sound.toBase64Encoding());
        settings.setValue ("audioSetup", &setup);
        settings.setValue ("shouldMuteInput", true);
        settings.setValue ("lastStateFile", "/home/me/Rock & Roll/\"live\".state");
        settings.setValue ("windowX", 329);
        settings.setValue ("windowY", 139);
        // Stops the test when nothing could be written, since a missing file would pass the gate
        // below and prove nothing.
        ASSERT_TRUE (settings.save());
    }

    // The same options lead to the same path, so this is the file that was just saved.
    const auto file = options.getDefaultFile();
    EXPECT_EQ (settingsFileProblem (file, settingsLimitFloor), juce::String());

    // A second object has to load its values from disk. Asking the writer would only return what
    // it still held in memory.
    juce::PropertiesFile read (options);
    juce::MemoryBlock readSound;
    EXPECT_TRUE (readSound.fromBase64Encoding (read.getValue ("filterState")));
    EXPECT_EQ (readSound, sound);
    const auto readSetup = read.getXmlValue ("audioSetup");
    // Has to stop the test on null, because the next line dereferences the pointer.
    ASSERT_NE (readSetup, nullptr);
    // With false the order of the attributes counts too, so the setup has to come back in the
    // order in which it was set.
    EXPECT_TRUE (readSetup->isEquivalentTo (&setup, false));
    EXPECT_EQ (read.getValue ("lastStateFile"), "/home/me/Rock & Roll/\"live\".state");
    folder.deleteRecursively();
}

// moveAside has to work on whatever holds the name, not just on regular files, and must return the
// new place. It renames the thing itself, so its kind and its content stay as they were.
TEST (StandaloneSettings, MovedAsideAsItWasAndNothingWrittenOver)
{
    const auto folder = standaloneScratch();
    const auto at = [&folder] (const juce::String& name) { return folder.getChildFile (name); };
    const auto path = [&at] (const juce::String& name) { return at (name).getFullPathName().toStdString(); };
    const auto kindAt = [&path] (const juce::String& name)
    {
        // Uses lstat, since stat would follow a link and report the kind of its target. Zero
        // stands for a name that holds nothing, which can't be confused with a real kind because
        // none of the S_IF values compared here is zero.
        struct stat info {};
        return ::lstat (path (name).c_str(), &info) == 0 ? (int)(info.st_mode & S_IFMT) : 0;
    };

    // A file, a pipe, a link to a pipe (the link is moved, the pipe stays) and a folder with a file in it.
    ASSERT_TRUE (at ("file.settings").replaceWithText ("<PROPERTIES>", false, false, nullptr));
    ASSERT_EQ (::mkfifo (path ("pipe.settings").c_str(), 0644), 0);
    ASSERT_EQ (::symlink (path ("pipe.settings").c_str(), path ("link.settings").c_str()), 0);
    // Creating the inner file also creates the folder above it.
    ASSERT_TRUE (at ("folder.settings").getChildFile ("inside").create());

    // The order matters for the link. By its turn pipe.settings has already been moved, so the
    // link leads nowhere, and a check for existence that follows links would take it for missing
    // and leave it in place.
    const struct
    {
        const char* name;
        int kind;
    } cases[] = {
        { "file.settings", S_IFREG },
        { "pipe.settings", S_IFIFO },
        { "link.settings", S_IFLNK },
        { "folder.settings", S_IFDIR },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto aside = moveAside (at (c.name));
        // The suffix is added after the whole name, extension included: "file.settings" becomes
        // "file.settings.unreadable".
        EXPECT_EQ (aside, at (juce::String (c.name) + ".unreadable"));
        // The old name has to be free afterwards, so a copy that left the original behind would
        // fail here.
        EXPECT_EQ (kindAt (c.name), 0);
        EXPECT_EQ (kindAt (aside.getFileName()), c.kind);
    }
    EXPECT_EQ (at ("file.settings.unreadable").loadFileAsString(), "<PROPERTIES>");
    EXPECT_TRUE (at ("folder.settings.unreadable").getChildFile ("inside").existsAsFile());

    // A name already taken is passed over, and what holds it is left as it was.
    ASSERT_TRUE (at ("file.settings").replaceWithText ("second", false, false, nullptr));
    // The first name carries no number and the count starts at 2, so the second file moved gets
    // "-2" and the third "-3".
    EXPECT_EQ (moveAside (at ("file.settings")), at ("file.settings.unreadable-2"));
    ASSERT_TRUE (at ("file.settings").replaceWithText ("third", false, false, nullptr));
    EXPECT_EQ (moveAside (at ("file.settings")), at ("file.settings.unreadable-3"));
    // Read back only after all three moves, so a later move that overwrote an earlier file would
    // show as the wrong text.
    EXPECT_EQ (at ("file.settings.unreadable").loadFileAsString(), "<PROPERTIES>");
    EXPECT_EQ (at ("file.settings.unreadable-2").loadFileAsString(), "second");
    EXPECT_EQ (at ("file.settings.unreadable-3").loadFileAsString(), "third");

    // With nothing to move the answer is an empty File, both for a name that doesn't exist and for
    // a File without a path. A caller can tell from this that nothing was moved.
    EXPECT_EQ (moveAside (at ("missing.settings")), juce::File());
    EXPECT_EQ (moveAside (juce::File()), juce::File());
    folder.deleteRecursively();
}

// The work of a value is its number of references times its length as written, and the values are
// added up. For a value made of references alone it grows with the square of the length, so
// doubling the value makes it four times as large.
TEST (StandaloneSettings, ReferenceWorkCountsAttributeValuesOnly)
{
    // In the second case '&lt;' counts 1 * 4 and "b&gt;c" counts 1 * 6, together 10. A ">" inside
    // a value must not end the tag, and an apostrophe inside double quotes must not end the value;
    // otherwise the third and fourth cases would come out wrong. References in text, comments,
    // CDATA and processing instructions count nothing, even where they look like attributes.
    const struct
    {
        const char* text;
        // Needs 64 bits: 250,000 "&amp;" in one value are 1,250,000 characters and give
        // 312,500,000,000, far beyond what 32 bits hold.
        std::uint64_t work;
    } cases[] = {
        { "<a x=\"&amp;&amp;\"/>", 2 * 10 },
        { "<a x='&lt;' y=\"b&gt;c\"/>", 1 * 4 + 1 * 6 },
        { "<a x=\"1>2 &amp;\"/>", 1 * 9 },
        { "<a x=\"it's &amp;\"/>", 1 * 10 },
        { "<a>&amp;&amp;</a>", 0 },
        { "<a><!-- <b x=\"&amp;\"/> --></a>", 0 },
        { "<a><![CDATA[<b x=\"&amp;\"/>]]></a>", 0 },
        { "<?p x=\"&amp;\"?><a/>", 0 },
        { "<a x=\"plain\"/>", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (attributeReferenceWork (c.text), c.work);
    }
}
} // namespace sorvane::standalone
