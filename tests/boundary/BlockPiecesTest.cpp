/*
 * Checks how BlockPieces cuts a block longer than the prepared size into pieces and hands each to
 * a callback. Small host-side classes serve events and parameter points from plain vectors; the
 * callback copies what a piece shows into a SeenPiece, and the checks run once play has returned.
 * One test follows a long block with the transport playing and stopped, the other covers prepared
 * sizes from which no piece can be made. The host objects, buffers and context are locals of the
 * test and have to outlast the call to play.
 */
#include "boundary/BlockPieces.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace sorvane::boundary
{
namespace
{
namespace vst = Steinberg::Vst;
using Steinberg::int32;

/** A host's event list: note-ons at the offsets given. */
class PiecesHostEvents final : public vst::IEventList
{
public:
    explicit PiecesHostEvents (std::vector<int32> offsets)
    {
        for (const auto offset : offsets)
        {
            vst::Event e {};
            e.type = vst::Event::kNoteOnEvent;
            e.sampleOffset = offset;
            // The size is read before the push, so the first event gets pitch 40 and the sixth 45;
            // the expected lists below rely on this numbering.
            e.noteOn.pitch = (Steinberg::int16) (events.size() + 40); // tells the events apart
            events.push_back (e);
        }
    }
    int32 PLUGIN_API getEventCount() override { return (int32) events.size(); }
    Steinberg::tresult PLUGIN_API getEvent (int32 index, vst::Event& e) override
    {
        // An index out of range leaves e as it was and reports failure, so a caller has to look at
        // the result before using e.
        if (index < 0 || index >= (int32) events.size())
            return Steinberg::kResultFalse;
        e = events[(size_t) index];
        return Steinberg::kResultOk;
    }
    // The list is for reading only: a write is refused, so it cannot change what a later piece
    // finds.
    Steinberg::tresult PLUGIN_API addEvent (vst::Event&) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
    // The object is a local of the test, so the count is fixed and release never deletes it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    std::vector<vst::Event> events;
};

/** A host's queue of one parameter's points, (offset, value) in order. */
class PiecesHostQueue final : public vst::IParamValueQueue
{
public:
    // Inside the brackets the names mean the parameters, which hide the members of the same name.
    PiecesHostQueue (vst::ParamID id, std::vector<std::pair<int32, double>> points) : id (id), points (std::move (points)) {}
    vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }
    Steinberg::tresult PLUGIN_API getPoint (int32 index, int32& offset, vst::ParamValue& value) override
    {
        if (index < 0 || index >= (int32) points.size())
            return Steinberg::kResultFalse;
        offset = points[(size_t) index].first;
        value = points[(size_t) index].second;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addPoint (int32, vst::ParamValue, int32&) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    vst::ParamID id;
    std::vector<std::pair<int32, double>> points;
};

// The host's set of queues, one for each parameter. getParameterData hands out pointers into the
// vector, so all queues have to be added before play starts: a later addition could move them. An
// empty set also serves as the output changes, where only its presence in a piece is checked.
class PiecesHostChanges final : public vst::IParameterChanges
{
public:
    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }
    vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < (int32) queues.size() ? &queues[(size_t) index] : nullptr;
    }
    vst::IParamValueQueue* PLUGIN_API addParameterData (const vst::ParamID&, int32&) override { return nullptr; }
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    std::vector<PiecesHostQueue> queues;
};

/** What one piece showed the plug-in. */
struct SeenPiece
{
    int32 length = 0;
    std::ptrdiff_t channelOffset = 0; // of the output's second channel, in samples from the host's
    std::vector<std::pair<int, int32>> events; // (pitch, offset)
    std::vector<std::pair<vst::ParamID, std::vector<std::pair<int32, double>>>> points;
    bool outputChanges = false;
    Steinberg::int64 projectTime = 0, continuousTime = 0;
    double music = 0.0;
};

// A block of 1,300 samples prepared for 512 plays as pieces of 512, 512 and 276: each piece's channels start where it
// does; each event and parameter point is in the piece holding its sample, its offset that piece's own (one before
// the block in the first, one past it in the last); the output changes go to the last piece alone; the play position
// and musical time move on while the host plays, the running clock always.
TEST (BlockPieces, EachPieceHoldsItsOwnSamplesEventsAndPoints)
{
    struct Case
    {
        const char* what;
        bool playing;
        std::vector<int32> lengths;
        std::vector<Steinberg::int64> projectTimes;
    };
    // While playing, each piece's start is added to 1000, as in 1000 + 512 = 1512; while stopped
    // the project time stays at 1000 for all three.
    const Case cases[] = {
        { "playing", true, { 512, 512, 276 }, { 1000, 1512, 2024 } },
        { "stopped", false, { 512, 512, 276 }, { 1000, 1000, 1000 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BlockPieces pieces;
        std::vector<float> left (1300), right (1300);
        float* channels[] = { left.data(), right.data() };
        vst::AudioBusBuffers output {};
        output.numChannels = 2;
        output.channelBuffers32 = channels;
        output.silenceFlags = 0;

        // The offsets lie on both sides of the first cut (511 and 512), on the block's last sample
        // (1299) and outside the block (-5 and 1400).
        PiecesHostEvents events ({ -5, 0, 511, 512, 1299, 1400 });
        PiecesHostChanges changes;
        // One point for each piece: 0 stays 0, 700 becomes 700 - 512 = 188 and 1299 becomes 1299 -
        // 1024 = 275.
        changes.queues.emplace_back (7, std::vector<std::pair<int32, double>> { { 0, 0.1 }, { 700, 0.2 }, { 1299, 0.3 } });
        // Parameter 9 has a point in the last piece alone; the first two are still expected to
        // show its queue, with no points in it.
        changes.queues.emplace_back (9, std::vector<std::pair<int32, double>> { { 1100, 0.9 } });
        PiecesHostChanges outputs;

        vst::ProcessContext context {};
        context.sampleRate = 48000.0;
        // The valid flags are the same in both cases, so kPlaying alone decides whether the
        // project and musical times are expected to move.
        context.state = vst::ProcessContext::kProjectTimeMusicValid | vst::ProcessContext::kTempoValid
                      | vst::ProcessContext::kContTimeValid | (c.playing ? vst::ProcessContext::kPlaying : 0);
        context.projectTimeSamples = 1000;
        context.continousTimeSamples = 5000;
        context.tempo = 120.0;
        context.projectTimeMusic = 8.0;

        vst::ProcessData data {};
        data.numSamples = 1300;
        data.numOutputs = 1;
        data.outputs = &output;
        data.inputEvents = &events;
        data.inputParameterChanges = &changes;
        data.outputParameterChanges = &outputs;
        data.processContext = &context;

        // Ends the test at once if the block does not count as longer than 512, since every
        // expectation below is about several pieces.
        ASSERT_TRUE (BlockPieces::isLonger (data, 512));
        std::vector<SeenPiece> seen;
        const auto result = pieces.play (data, 512, [&] (vst::ProcessData& piece)
        {
            // Values are copied out rather than pointers kept, because the checks run after play
            // has returned and must not depend on a piece's lists still being there.
            SeenPiece s;
            s.length = piece.numSamples;
            // The distance from the start of the host's right channel, which has a meaning only
            // while the piece points into that same vector.
            s.channelOffset = piece.outputs[0].channelBuffers32[1] - right.data();
            for (int32 i = 0; i < piece.inputEvents->getEventCount(); ++i)
            {
                vst::Event e {};
                piece.inputEvents->getEvent (i, e);
                s.events.emplace_back (e.noteOn.pitch, e.sampleOffset);
            }
            for (int32 i = 0; i < piece.inputParameterChanges->getParameterCount(); ++i)
            {
                auto* queue = piece.inputParameterChanges->getParameterData (i);
                std::vector<std::pair<int32, double>> points;
                for (int32 p = 0; p < queue->getPointCount(); ++p)
                {
                    int32 offset = 0;
                    double value = 0.0;
                    queue->getPoint (p, offset, value);
                    points.emplace_back (offset, value);
                }
                s.points.emplace_back (queue->getParameterId(), points);
            }
            s.outputChanges = piece.outputParameterChanges != nullptr;
            s.projectTime = piece.processContext->projectTimeSamples;
            s.continuousTime = piece.processContext->continousTimeSamples;
            s.music = piece.processContext->projectTimeMusic;
            // seen holds only the earlier pieces here, so a size of 1 means the second piece. The
            // flags are thus 1, 3 and 1: the bits they share give 1, while joining them with OR
            // would give 3.
            piece.outputs[0].silenceFlags = seen.size() == 1 ? 3 : 1; // the left channel silent throughout
            seen.push_back (s);
            return Steinberg::kResultTrue;
        });

        EXPECT_EQ (result, Steinberg::kResultTrue);
        // The loop below indexes tables of three entries, so a different number of pieces has to
        // stop the test before it.
        ASSERT_EQ (seen.size(), c.lengths.size());
        using Points = std::vector<std::pair<int32, double>>;
        // Offsets are taken from the piece's start: 512 becomes 0 in the second, and 1299 and 1400
        // become 275 and 376 in the third, which starts at 1024. The early event keeps its -5.
        const std::vector<std::vector<std::pair<int, int32>>> expectedEvents {
            { { 40, -5 }, { 41, 0 }, { 42, 511 } }, { { 43, 0 } }, { { 44, 275 }, { 45, 376 } } };
        // The values are compared exactly, as a point is expected to keep its value and change
        // only its offset.
        const std::vector<std::vector<std::pair<vst::ParamID, Points>>> expectedPoints {
            { { 7, { { 0, 0.1 } } }, { 9, {} } },
            { { 7, { { 188, 0.2 } } }, { 9, {} } },
            { { 7, { { 275, 0.3 } } }, { 9, { { 76, 0.9 } } } } };
        // Runs through 0, 512 and 1024, adding up the lengths seen, so a wrong length also shows
        // in the later pieces' checks.
        std::ptrdiff_t start = 0;
        for (size_t i = 0; i < seen.size(); ++i)
        {
            SCOPED_TRACE ("piece " + std::to_string (i));
            EXPECT_EQ (seen[i].length, c.lengths[i]);
            EXPECT_EQ (seen[i].channelOffset, start);
            EXPECT_EQ (seen[i].events, expectedEvents[i]);
            EXPECT_EQ (seen[i].points, expectedPoints[i]);
            EXPECT_EQ (seen[i].outputChanges, i + 1 == seen.size());
            EXPECT_EQ (seen[i].projectTime, c.projectTimes[i]);
            // Expected to grow in the stopped case too: 5000, 5512 and 6024.
            EXPECT_EQ (seen[i].continuousTime, 5000 + start);
            // A tempo of 120 is 2 quarter notes a second, so the second piece starts at 8 + 512 /
            // 48000 x 2, about 8.0213.
            EXPECT_DOUBLE_EQ (seen[i].music, c.playing ? 8.0 + start / 48000.0 * 2.0 : 8.0);
            start += seen[i].length;
        }
        EXPECT_EQ (output.silenceFlags, 1u) << "the flags every piece agreed on";
        EXPECT_EQ (output.channelBuffers32[1], right.data()) << "the host's own buffers are left as they were";
    }
}
// A host that prepared for blocks of no samples (or fewer) and then gives some gets silence, written into its own
// buffers, and the plug-in is not called.
TEST (BlockPieces, AfterAPrepareForNoSamplesABlockIsSilence)
{
    // Steps of 0 or -1 samples would never reach the end of a block, so these sizes need an answer
    // of their own.
    for (const int32 prepared : { 0, -1 })
    {
        BlockPieces pieces;
        // Filled with 0.5 so that the silence has to be written: buffers that began at zero would
        // pass even if left untouched.
        std::vector<float> left (64, 0.5f), right (64, 0.5f);
        float* channels[] = { left.data(), right.data() };
        vst::AudioBusBuffers output {};
        output.numChannels = 2;
        output.channelBuffers32 = channels;
        // Events, parameter changes and context stay null here, so play is also run without any of
        // them.
        vst::ProcessData data {};
        data.numSamples = 64;
        data.numOutputs = 1;
        data.outputs = &output;

        ASSERT_TRUE (BlockPieces::isLonger (data, prepared));
        auto called = false;
        // The callback is not expected to run, so the success checked here has to be play's own
        // result, not one passed on.
        EXPECT_EQ (pieces.play (data, prepared, [&] (vst::ProcessData&) { called = true; return Steinberg::kResultTrue; }),
                   Steinberg::kResultTrue);
        EXPECT_FALSE (called);
        EXPECT_EQ (left, std::vector<float> (64, 0.0f));
        EXPECT_EQ (right, std::vector<float> (64, 0.0f));
    }
}
} // namespace
} // namespace sorvane::boundary
