// Writes the seed inputs that the real writers make (a project state, a preset file, a patch file, audio files, the
// take's saved text and the Standalone's settings file), and deeply nested inputs for every reader that parses JSON
// or XML, into fuzz/corpus/<name>/. Run by hand when a format changes: torvik_fuzz_seeds <corpus dir>
#include "FuzzSupport.h"

#include "patches/UserPatches.h"
#include "platform/StandaloneSettings.h"

#include "../tests/support/CraftedFlac.h"
#include "../tests/support/CraftedSizes.h"
#include "../tests/support/PrivateSection.h"

#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

namespace
{
void write (const juce::File& corpus, const juce::String& folder, const juce::String& name, const void* data, size_t size)
{
    auto file = corpus.getChildFile (folder).getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);
}

void writeText (const juce::File& corpus, const juce::String& folder, const juce::String& name, const juce::String& text)
{
    write (corpus, folder, name, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

/** A short tone, small enough to keep the seed small. */
juce::AudioBuffer<float> tone (int channels, int samples, double rate)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate));
    return buffer;
}

/** The harnesses read at most 64 KiB of an input; a deep seed fills most of that with one way of nesting. */
constexpr int deepSeedBytes = 60000;

/** A text that opens `opening` again and again up to about deepSeedBytes bytes and never closes: thousands of
    levels, far deeper than any file the readers take, as a hostile file nests to overflow a recursive parser. */
juce::String deeplyNested (const juce::String& prefix, const juce::String& opening)
{
    juce::String text (prefix);
    text.preallocateBytes ((size_t) deepSeedBytes + 64);
    while (text.getNumBytesAsUTF8() + (size_t) opening.getNumBytesAsUTF8() <= (size_t) deepSeedBytes)
        text << opening;
    return text;
}

/** Text as UTF-16 in either byte order behind its byte-order mark, unit for unit: a unit may be half of a pair
    whose other half is missing, which no string can hold. */
juce::MemoryBlock utf16Seed (const std::u16string& units, bool bigEndian)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    const auto put = [&] (char16_t unit)
    {
        if (bigEndian)
            out.writeShortBigEndian ((short) unit);
        else
            out.writeShort ((short) unit);
    };
    put (0xfeff);
    for (const auto unit : units)
        put (unit);
    out.flush();
    return block;
}

/** A state block as the framework writes one ("VC2!", the text's length, the text and its zero) around any text. */
juce::MemoryBlock stateBlockOf (const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8() + 1);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    out.flush();
    return block;
}

juce::MemoryBlock encode (juce::AudioFormat& format, const juce::AudioBuffer<float>& buffer, double rate, int bits)
{
    juce::MemoryBlock block;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
            new juce::MemoryOutputStream (block, false), rate, (unsigned int) buffer.getNumChannels(), bits, {}, 0));
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
    return block;
}

/** A text nested `levels` deep and closed again: each level opens with `open` and ends with `close`, the innermost
    holding `inner`. A reader that counted no depth would take it whole, where an unclosed text is refused as not
    well-formed before its depth is reached: with these, the bound itself is what refuses one level past it. */
juce::String closedNesting (int levels, const juce::String& open, const juce::String& close, const juce::String& inner)
{
    return juce::String::repeatedString (open, levels) + inner + juce::String::repeatedString (close, levels);
}

/** Seeds at each reader's depth bound and one level past it, well-formed: JSON lists and objects for the weeks (64),
    patches (8) and packs (8), XML elements for the presets (8) and the project's state (32), and a state whose saved
    week is the deep one. The root counts as the first level. */
void writeClosedDepthSeeds (const juce::File& corpus, const juce::MemoryBlock& state)
{
    const struct
    {
        const char* folder;
        int limit;
    } jsonKinds[]{{"feed", 64}, {"patch_json", 8}, {"pack", 8}};
    for (const auto& kind : jsonKinds)
        for (const auto levels : {kind.limit, kind.limit + 1})
        {
            const auto depth = juce::String (levels);
            writeText (corpus, kind.folder, "closed-arrays-" + depth + ".json", closedNesting (levels, "[", "]", "1"));
            writeText (corpus, kind.folder, "closed-objects-" + depth + ".json",
                       closedNesting (levels, "{\"a\":", "}", "1"));
        }

    for (const auto levels : {8, 9})
        writeText (corpus, "preset", "closed-elements-" + juce::String (levels) + ".torvikpreset",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SORVANE name=\"Deep\">" +
                       closedNesting (levels - 1, "<PARAM>", "</PARAM>", {}) + "</SORVANE>\r\n");

    for (const auto levels : {32, 33})
    {
        const auto block =
            stateBlockOf ("<SORVANE>" + closedNesting (levels - 1, "<PARAM>", "</PARAM>", {}) + "</SORVANE>");
        write (corpus, "state", "closed-elements-" + juce::String (levels) + ".bin", block.getData(), block.getSize());
    }

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int)state.getSize()))
        for (const auto levels : {64, 65})
        {
            xml->setAttribute ("live", 1);
            xml->setAttribute ("liveTitle", "Deep");
            xml->setAttribute ("liveJson", closedNesting (levels, "[", "]", "1"));
            juce::MemoryBlock block;
            juce::AudioProcessor::copyXmlToBinary (*xml, block);
            write (corpus, "state", "closed-week-" + juce::String (levels) + ".bin", block.getData(), block.getSize());
        }
}

/** Blocks of the shapes the VST3 wrapper's private section takes, after a small state: the flag as the wrapper writes
    it (a bool, on and off) and as an int, a declared size past the block and the largest one, a tree with a child
    and with a second property, the magic alone, no section, and the tree's bytes alone. */
void writeStateTrailerSeeds (const juce::File& corpus)
{
    using namespace torvik::testing;
    const auto state = stateBlockOf ("<SORVANE/>");
    const auto framed = [&] (const juce::MemoryBlock& tree, std::optional<juce::uint64> declared = {})
    { return withPrivateSection (state.getData(), state.getSize(), tree, declared); };
    const auto on = privateTree (true);
    const juce::String magic (privateSectionMagic);
    const std::pair<const char*, juce::MemoryBlock> shapes[]{
        {"bypass-on", framed (on)},
        {"bypass-off", framed (privateTree (false))},
        {"bypass-int", framed (privateTree (1))},
        {"declared-past-block", framed (on, on.getSize() + 1000)},
        {"declared-largest", framed (on, ~(juce::uint64)0)},
        {"tree-with-child", framed (privateTree (true, true))},
        {"second-property", framed (privateTree (true, false, true))},
        {"magic-only", juce::MemoryBlock (magic.toRawUTF8(), (size_t)magic.length())},
        {"no-section", state},
        {"tree-alone", on},
    };
    for (const auto& [name, bytes] : shapes)
        write (corpus, "state_trailer", juce::String (name) + ".bin", bytes.getData(), bytes.getSize());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: torvik_fuzz_seeds <corpus folder>\n";
        return 2;
    }
    const juce::File corpus (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    torvik::fuzz::startUp();
    auto& processor = torvik::fuzz::processor();

    // Audio files of every basic format, each behind the byte that picks its extension in the take harness.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const char* const formatNames[] = { "WAV file", "AIFF file", "FLAC file", "Ogg-Vorbis file" };
    for (int index = 0; index < 4; ++index)
    {
        auto* format = formats.findFormatForFileExtension (juce::StringArray { ".wav", ".aiff", ".flac", ".ogg" }[index]);
        if (format == nullptr || format->getFormatName() != formatNames[index])
            continue;
        const auto rate = 8000.0;
        const auto channels = index % 2 + 1;
        auto bits = format->getPossibleBitDepths().contains (16) ? 16 : format->getPossibleBitDepths()[0];
        auto block = encode (*format, tone (channels, 1200, rate), rate, bits);
        if (block.isEmpty())
            continue;
        juce::MemoryBlock seed;
        const auto selector = (char) index;
        seed.append (&selector, 1);
        seed.append (block.getData(), block.getSize());
        write (corpus, "take_audio", juce::String (index) + "-" + format->getFormatName().replace (" ", "-").toLowerCase()
                                         + ".bin", seed.getData(), seed.getSize());
    }

    // FLAC files of constant frames, behind the byte that picks ".flac" and the file's own rate for the saved take:
    // the shape that costs a take the most work, and six channels at 767 kHz promising billions of samples, which
    // a take refuses by its rate.
    const auto writeFlac = [&corpus] (const char* name, const torvik::testing::CraftedFlac& shape)
    {
        juce::MemoryBlock seed;
        const char selector = 2;
        seed.append (&selector, 1);
        const auto flac = torvik::testing::craftedFlac (shape);
        seed.append (flac.getData(), flac.getSize());
        write (corpus, "take_audio", name, seed.getData(), seed.getSize());
    };
    writeFlac ("slowest-stereo-384k-flac", torvik::testing::slowestTakeFlac());
    torvik::testing::CraftedFlac wide;
    wide.sampleRate = 767000;
    wide.channels = 6;
    wide.declaredSamples = 4000000000u;
    wide.framesWritten = 65535 * 4;
    writeFlac ("six-channels-767k-flac", wide);

    // Base-64 texts of the framework's memory blocks, in the harness's shapes: a way byte, eight bytes saying how
    // much, then the bytes whose text is made (way 0: the text itself).
    const auto writeBase64 = [&corpus] (const char* name, std::uint8_t way, std::uint64_t amount,
                                        const juce::String& payload)
    {
        juce::MemoryOutputStream seed;
        seed.writeByte ((char) way);
        seed.writeInt64BigEndian ((juce::int64) amount);
        seed << payload;
        write (corpus, "base64_block", name, seed.getData(), seed.getDataSize());
    };
    writeBase64 ("true-count", 1, 0, "a take's WAV bytes, or any others");
    writeBase64 ("count-one-more", 1, 1, "one byte more than the characters hold");
    writeBase64 ("count-one-fewer", 1, 0xff, "one byte fewer than the characters hold");
    writeBase64 ("count-negative", 2, ((std::uint64_t) 2 << 40) | 1, "a minus sign in front");
    writeBase64 ("count-billions", 2, 2000000000, "two billion bytes asked for");
    writeBase64 ("count-64-bits-leading-zeros", 2, ~(std::uint64_t) 0, "the largest count and seven leading zeros");
    writeBase64 ("characters-cut", 3, (std::uint64_t) 5 << 8, "characters taken away after the fifth");
    writeBase64 ("characters-added", 3, ((std::uint64_t) 1 << 56) | 3, "characters added");
    writeBase64 ("character-outside", 3, ((std::uint64_t) 2 << 56) | (7 << 8) | '/',
                 "a slash, which the framework reads as 0");
    writeBase64 ("text-as-it-is", 0, 0, "12.ABCDEFGHIJKLMNOP");

    // A preset file and a patch file of the current patch, as the library writes them.
    auto& tree = processor.parameters;
    if (sorvane::UserPatches::savePreset ("Seed", tree))
    {
        juce::MemoryBlock preset;
        sorvane::UserPatches::presetFile ("Seed").loadFileAsData (preset);
        write (corpus, "preset", "seed.torvikpreset", preset.getData(), preset.getSize());
    }
    writeText (corpus, "patch_json", "seed.json", juce::JSON::toString (sorvane::UserPatches::patchToVar ("Seed", tree)));

    // A pack of that preset, as the library exports one.
    mirrow::presets::Manifest manifest;
    manifest.name = "Seed pack";
    manifest.author = "Seeds";
    int count = 0;
    const auto pack = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("torvik-seed-pack.json");
    if (sorvane::UserPatches::exportPack (pack, manifest, tree, count))
    {
        juce::MemoryBlock bytes;
        pack.loadFileAsData (bytes);
        write (corpus, "pack", "seed-pack.json", bytes.getData(), bytes.getSize());
        pack.deleteFile();
    }

    // The project state, plain, then with a scale and a take.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    write (corpus, "state", "default.bin", state.getData(), state.getSize());

    juce::String error;
    processor.loadScale ("! seed.scl\nseed\n 3\n!\n 100.0\n 3/2\n 2/1\n", "seed", error);
    auto wav = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("torvik-seed.wav");
    {
        auto block = encode (*formats.findFormatForFileExtension (".wav"), tone (1, 2400, 8000.0), 8000.0, 16);
        wav.replaceWithData (block.getData(), block.getSize());
    }
    processor.loadTakeFile (wav);
    wav.deleteFile();
    state.reset();
    processor.getStateInformation (state);
    write (corpus, "state", "scale-and-take.bin", state.getData(), state.getSize());

    // The same project declaring sizes its bytes do not hold: "base64:" attributes and a take claiming more audio.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
    {
        for (const auto& shape : torvik::testing::craftedSizeStates (xml->toString()))
        {
            const auto crafted = stateBlockOf (shape.xml);
            write (corpus, "state", "sizes-" + juce::String (shape.name) + ".bin", crafted.getData(),
                   crafted.getSize());
        }
    }

    // Deeply nested inputs for every harness whose reader parses JSON or XML: lists, objects and elements opened
    // thousands of times, each of which overflows the stack of the framework's recursive parsers if it reaches them.
    for (const auto* folder : { "feed", "pack", "patch_json" })
    {
        writeText (corpus, folder, "deep-arrays.json", deeplyNested ({}, "["));
        writeText (corpus, folder, "deep-objects.json", deeplyNested ({}, "{\"a\":"));
    }
    writeText (corpus, "feed", "deep-days.json", deeplyNested ("{\"near_earth_objects\":{\"2024-01-01\":", "[{\"a\":"));
    writeText (corpus, "preset", "deep-elements.torvikpreset",
               deeplyNested ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SORVANE name=\"Deep\">", "<PARAM>"));

    const auto deepState = stateBlockOf (deeplyNested ("<SORVANE>", "<PARAM>"));
    write (corpus, "state", "deep-elements.bin", deepState.getData(), deepState.getSize());

    // Shapes that a lenient parser reads past (a quote it takes where none opens, an entity it follows to the next
    // ';'), into the elements or lists after them, where a guess at the depth that reads them otherwise sees none.
    const std::pair<const char*, const char*> craftedShapes[] = {
        { "attribute-without-name", "<x ='" },         { "attribute-without-value", "<x b c='" },
        { "quote-after-empty-tag", "<x/='" },          { "entity-past-quote", "&x<z q=';" },
        { "hex-reference-past-quote", "<a x='&#x' y=\"'>" },
    };
    for (const auto& [name, shape] : craftedShapes)
    {
        writeText (corpus, "preset", "crafted-" + juce::String (name) + ".torvikpreset",
                   deeplyNested ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SORVANE name=\"Crafted\">\r\n"
                                     + juce::String (shape),
                                 "<b>"));
        const auto crafted = stateBlockOf (deeplyNested ("<SORVANE>" + juce::String (shape), "<b>"));
        write (corpus, "state", "crafted-" + juce::String (name) + ".bin", crafted.getData(), crafted.getSize());
    }
    for (const auto* folder : { "feed", "pack", "patch_json" })
        writeText (corpus, folder, "crafted-minus-quote.json", deeplyNested ("[-\",", "["));

    // Control-character references as the framework writes them: a name made of nothing else, one in each kind of
    // markup that keeps it as text (CDATA, a comment, an instruction), and a state whose scale name is made of them.
    const auto references = juce::String::repeatedString ("&#1;", 15000);
    writeText (corpus, "preset", "control-references-name.torvikpreset",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SORVANE name=\"" + references + "\"/>\r\n");
    writeText (corpus, "preset", "control-references-in-markup.torvikpreset",
               "<SORVANE name=\"&#27;[0m&#x1a;\">&#1;<![CDATA[&#1;]]&#2;]]]]><!-- &#3; --><PARAM id=\"gravity\" "
               "value=\"0.5\"/>&#4;<?pi &#5;?></SORVANE>");
    const auto referencesState = stateBlockOf ("<SORVANE scalaName=\"" + references + "\"><![CDATA[&#1;]]></SORVANE>");
    write (corpus, "state", "control-references.bin", referencesState.getData(), referencesState.getSize());

    // UTF-16 of both byte orders: a name with a character past U+FFFF (a pair of halves) and a half alone.
    for (const auto bigEndian : { false, true })
    {
        const auto order = juce::String (bigEndian ? "be" : "le");
        const std::u16string preset = u"<SORVANE name=\"Moon \U0001F311 " + std::u16string (1, (char16_t) 0xd83c)
                                      + u"\"><PARAM id=\"gravity\" value=\"0.5\"/></SORVANE>";
        const auto presetBytes = utf16Seed (preset, bigEndian);
        write (corpus, "preset", "utf16" + order + "-surrogates.torvikpreset", presetBytes.getData(), presetBytes.getSize());

        const std::u16string patch = u"{\"format\":\"sorvane-patch\",\"version\":1,\"name\":\"Moon \U0001F311 "
                                     + std::u16string (1, (char16_t) 0xdf11) + u"\",\"parameters\":{\"gravity\":0.5}}";
        const auto patchBytes = utf16Seed (patch, bigEndian);
        write (corpus, "patch_json", "utf16" + order + "-surrogates.json", patchBytes.getData(), patchBytes.getSize());

        const std::u16string scale = u"! moon.scl\nMoon \U0001F311\n 2\n!\n 3/2\n 2/1\n";
        const auto scaleBytes = utf16Seed (scale, bigEndian);
        write (corpus, "scala", "utf16" + order + "-surrogates.scl", scaleBytes.getData(), scaleBytes.getSize());
    }

    // Whole numbers at the ends of int64 and past them, where a reader that keeps them as int64 wraps around.
    const juce::String edges ("[9223372036854775807,-9223372036854775808,9223372036854775808,18446744073709551615,"
                              "18446744073709551616,-9223372036854775809]");
    writeText (corpus, "patch_json", "integer-edges.json",
               "{\"format\":\"sorvane-patch\",\"version\":1,\"parameters\":{\"gravity\":9223372036854775808,"
               "\"space\":18446744073709551615,\"tone\":-9223372036854775809,\"edges\":"
                   + edges + "}}");
    writeText (corpus, "feed", "integer-edges.json",
               "{\"element_count\":18446744073709551615,\"near_earth_objects\":{\"2024-01-01\":[{\"name\":\"(A)\","
               "\"close_approach_data\":[{\"epoch_date_close_approach\":9223372036854775808,\"relative_velocity\":"
               "{\"kilometers_per_second\":\"10\"},\"miss_distance\":{\"kilometers\":\"1000000\"}}],\"edges\":"
                   + edges + "}]}}");

    // The Standalone's settings file as it writes one, then the shapes the framework's own reader failed on: bytes
    // that are not UTF-8 (a stray continuation byte, lead bytes without what they announce), nesting without end, a
    // saved sound of -1 bytes, references by the thousand; and well-formed files one level past the depth limit,
    // closed, so that only the bound refuses them.
    {
        using namespace sorvane::standalone;
        juce::MemoryBlock sound;
        processor.getStateInformation (sound);
        juce::StringPairArray values (false);
        values.set (filterStateName, sound.toBase64Encoding());
        values.set ("windowX", "329");
        values.set ("windowY", "139");
        values.set (audioSetupName, "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Rock &amp; Roll\">"
                                    "<MIDIINPUT name=\"Keys\" identifier=\"hw:1,0,0\"/></DEVICESETUP>");
        values.set ("shouldMuteInput", "1");
        values.set ("lastStateFile", "/home/me/Rock & Roll/\"live\".state");
        writeText (corpus, "settings", "written.settings", settingsText (values));

        const juce::String header ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n");
        const auto entry = [] (const juce::String& name, const juce::String& value)
        { return "  <VALUE name=\"" + name + "\" val=\"" + value + "\"/>\r\n"; };
        const auto nested = [] (const juce::String& open, const juce::String& close, int levels)
        { return juce::String::repeatedString (open, levels) + juce::String::repeatedString (close, levels); };

        const unsigned char strayBytes[] = { '<', 'P', 'R', 'O', 'P', 'E', 'R', 'T', 'I', 'E', 'S', '>', 0xa6, 0xc2,
                                             0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xc2, 0xc2, 0xc2, 0xc2,
                                             0xff, 0xff, 0xff, 0xff, 0xff, 0xff, ';',  '<',  '/',  'P',  'R',  'O',
                                             'P',  'E',  'R',  'T',  'I',  'E',  'S',  '>' };
        write (corpus, "settings", "stray-bytes.settings", strayBytes, sizeof (strayBytes));
        const std::string latin1 = "<PROPERTIES><VALUE name=\"audioSetup\" val=\"\xbc" "DEVICESETUP\xa2/\xbe\"/>"
                                   "<VALUE name=\"lastStateFile\" val=\"/home/Caf\xe9\xf4\"/></PROPERTIES>";
        write (corpus, "settings", "latin-1.settings", latin1.data(), latin1.size());
        writeText (corpus, "settings", "deep-elements.settings", deeplyNested (header, "<a>"));
        writeText (corpus, "settings", "deep-setup-escaped.settings",
                   deeplyNested (header + "  <VALUE name=\"audioSetup\" val=\"", "&lt;a&gt;"));
        writeText (corpus, "settings", "minus-one.settings",
                   header + entry (filterStateName, "-1.AAAA") + "</PROPERTIES>");
        writeText (corpus, "settings", "many-references.settings",
                   deeplyNested (header + "  <VALUE name=\"audioSetup\" val=\"&lt;a b=&quot;", "&amp;amp;"));
        writeText (corpus, "settings", "depth-past-limit.settings",
                   header + "<VALUE name=\"x\">" + nested ("<a>", "</a>", maximumSettingsDepth - 1) + "</VALUE>"
                       + "</PROPERTIES>");
        writeText (corpus, "settings", "setup-depth-past-limit.settings",
                   header + entry (audioSetupName, nested ("&lt;a&gt;", "&lt;/a&gt;", maximumSettingsDepth + 1))
                       + "</PROPERTIES>");
        writeText (corpus, "settings", "setup-element-at-limit.settings",
                   header + "<VALUE name=\"audioSetup\">" + nested ("<a>", "</a>", maximumSettingsDepth - 2)
                       + "</VALUE></PROPERTIES>");
    }

    // A project whose saved week nests without end: the state itself is shallow, the week text inside it is not.
    state.reset();
    processor.getStateInformation (state);
    writeClosedDepthSeeds (corpus, state);
    writeStateTrailerSeeds (corpus);
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
    {
        const auto weekBytes = deepSeedBytes - (int) state.getSize();
        xml->setAttribute ("live", 1);
        xml->setAttribute ("liveTitle", "Deep");
        xml->setAttribute ("liveJson", juce::String::repeatedString ("[", juce::jmax (1000, weekBytes)));
        juce::MemoryBlock deepWeek;
        juce::AudioProcessor::copyXmlToBinary (*xml, deepWeek);
        write (corpus, "state", "deep-week.bin", deepWeek.getData(), deepWeek.getSize());

        xml->setAttribute ("liveJson", "[-\"," + juce::String::repeatedString ("[", juce::jmax (1000, weekBytes)));
        juce::MemoryBlock craftedWeek;
        juce::AudioProcessor::copyXmlToBinary (*xml, craftedWeek);
        write (corpus, "state", "crafted-week.bin", craftedWeek.getData(), craftedWeek.getSize());
    }
    return 0;
}
