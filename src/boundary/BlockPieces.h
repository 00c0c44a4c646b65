#pragma once

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace sorvane::boundary
{
/** A host's process call with more samples than it prepared the plug-in for, played as consecutive pieces of at most
    the prepared size.

    Everything the framework and the plug-in size at prepare then holds. Each piece is the same call seen from
    further on: the channel pointers moved by the piece's start; the events and parameter points that fall in it, with
    their sample offsets made relative to it (those before the block in the first piece, those past it in the last);
    the play position, the system time and the musical position moved on by the samples before it; the output
    parameter changes and events given to the last piece alone, so that what the plug-in reports while playing the
    block reaches the host once, at its end. The output buses' silence flags are those every piece agreed on.

    The pieces hold pointers into the host's data for the length of one call. Every table is made here, at
    construction, with room for far more than an instrument's buses, parameters and events: playing allocates
    nothing, takes no lock and calls only the host's objects it was given. A block whose buses hold more channels
    than that room is given silence, as is any block after a prepare for blocks of no samples; events past the room
    are dropped, and parameters past it reach the first piece whole. */
class BlockPieces
{
public:
    static constexpr int maximumBuses = 16;
    static constexpr int maximumChannels = 256;
    static constexpr int maximumEvents = 8192;
    static constexpr int maximumParameters = 4096;

    BlockPieces();

    /** Whether the call holds more samples than prepared (any at all for a prepared size of 0 or less). */
    static bool isLonger (const Steinberg::Vst::ProcessData& data, Steinberg::int32 prepared) noexcept
    {
        return data.numSamples > 0 && (prepared <= 0 || data.numSamples > prepared);
    }

    /** Plays the call in pieces of at most `prepared` samples, in order, through process (a callable taking a
        Steinberg::Vst::ProcessData& and answering a tresult). The first answer other than kResultTrue ends the
        block and is the answer; otherwise kResultTrue. The audio thread. */
    template <typename Process>
    Steinberg::tresult play (Steinberg::Vst::ProcessData& data, Steinberg::int32 prepared, Process&& process)
    {
        if (! begin (data, prepared))
            return Steinberg::kResultTrue;

        for (Steinberg::int32 start = 0; start < data.numSamples; start += prepared)
        {
            const auto result = process (piece (data, start, std::min (prepared, data.numSamples - start)));
            if (result != Steinberg::kResultTrue)
                return result;
            keepSilenceFlags();
        }

        finish (data);
        return Steinberg::kResultTrue;
    }

private:
    /** The events of one piece: a view of the host's list. */
    class Events final : public Steinberg::Vst::IEventList
    {
    public:
        Events();
        void select (Steinberg::Vst::IEventList* whole, Steinberg::int32 start, Steinberg::int32 end, bool first, bool last) noexcept;

        Steinberg::int32 PLUGIN_API getEventCount() override { return count; }
        Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index, Steinberg::Vst::Event& e) override;
        Steinberg::tresult PLUGIN_API addEvent (Steinberg::Vst::Event&) override { return Steinberg::kResultFalse; }
        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
        // Lives as long as its BlockPieces, which the host never sees: the counts are for show.
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        Steinberg::Vst::IEventList* whole = nullptr;
        Steinberg::int32 start = 0, count = 0;
        std::vector<Steinberg::int32> indices;
    };

    /** The points of one parameter that fall in one piece: a view of the host's queue. */
    class Points final : public Steinberg::Vst::IParamValueQueue
    {
    public:
        void select (Steinberg::Vst::IParamValueQueue* whole, Steinberg::int32 start, Steinberg::int32 end, bool first, bool last) noexcept;

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return whole->getParameterId(); }
        Steinberg::int32 PLUGIN_API getPointCount() override { return count; }
        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                                Steinberg::Vst::ParamValue& value) override;
        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32&) override
        {
            return Steinberg::kResultFalse;
        }
        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        Steinberg::Vst::IParamValueQueue* whole = nullptr;
        Steinberg::int32 start = 0, first = 0, count = 0;
    };

    /** The parameter changes of one piece: a view of the host's changes. */
    class Changes final : public Steinberg::Vst::IParameterChanges
    {
    public:
        Changes();
        void select (Steinberg::Vst::IParameterChanges* whole, Steinberg::int32 start, Steinberg::int32 end, bool first, bool last) noexcept;

        Steinberg::int32 PLUGIN_API getParameterCount() override { return whole->getParameterCount(); }
        Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
        Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID&, Steinberg::int32&) override
        {
            return nullptr;
        }
        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        Steinberg::Vst::IParameterChanges* whole = nullptr;
        Steinberg::int32 start = 0, end = 0;
        bool first = false, last = false;
        std::vector<Points> queues;
    };

    bool begin (Steinberg::Vst::ProcessData& data, Steinberg::int32 prepared) noexcept;
    Steinberg::Vst::ProcessData& piece (const Steinberg::Vst::ProcessData& data, Steinberg::int32 start, Steinberg::int32 length) noexcept;
    void keepSilenceFlags() noexcept;
    void finish (Steinberg::Vst::ProcessData& data) noexcept;

    Steinberg::Vst::ProcessData current;
    Steinberg::Vst::ProcessContext context {};
    std::array<Steinberg::Vst::AudioBusBuffers, maximumBuses> inputs {}, outputs {};
    std::array<Steinberg::uint64, maximumBuses> silence {};
    std::array<void*, maximumChannels> channels {};
    Events events;
    Changes changes;
};
namespace blockPiecesDetail
{
using namespace Steinberg;

/** Whether a sample offset falls in the piece [start, end), the first piece taking what lies before the block and
    the last what lies past it. */
inline bool inPiece (int32 offset, int32 start, int32 end, bool first, bool last) noexcept
{
    return (offset >= start || first) && (offset < end || last);
}

inline int32 movedBack (int32 offset, int32 start) noexcept
{
    return start == 0 ? offset : std::max (0, offset - start);
}

// By the interfaces' IDs as constants, which need nothing of the SDK's linked.
template <typename Interface>
inline tresult answerQuery (Interface* self, const TUID iid, void** object, const TUID own)
{
    if (FUnknownPrivate::iidEqual (iid, own) || FUnknownPrivate::iidEqual (iid, FUnknown_iid))
    {
        *object = self;
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

inline int64 sampleBytes (int32 symbolicSampleSize) noexcept
{
    return symbolicSampleSize == Vst::kSample64 ? (int64) sizeof (double) : (int64) sizeof (float);
}

inline void** channelPointers (const Vst::AudioBusBuffers& bus, int32 symbolicSampleSize) noexcept
{
    return symbolicSampleSize == Vst::kSample64 ? reinterpret_cast<void**> (bus.channelBuffers64)
                                                : reinterpret_cast<void**> (bus.channelBuffers32);
}

inline int32 channelCount (const Vst::AudioBusBuffers* buses, int32 count, int32 symbolicSampleSize) noexcept
{
    int32 total = 0;
    for (int32 b = 0; buses != nullptr && b < count; ++b)
        if (channelPointers (buses[b], symbolicSampleSize) != nullptr)
            total += std::max (0, buses[b].numChannels);
    return total;
}
} // namespace blockPiecesDetail

inline BlockPieces::BlockPieces() = default;


inline BlockPieces::Events::Events() : indices ((size_t) maximumEvents) {}

inline void BlockPieces::Events::select (Steinberg::Vst::IEventList* list, Steinberg::int32 pieceStart, Steinberg::int32 end, bool first, bool last) noexcept
{
    whole = list;
    start = pieceStart;
    count = 0;
    const auto total = whole->getEventCount();
    for (Steinberg::int32 i = 0; i < total && count < (Steinberg::int32) indices.size(); ++i)
    {
        Steinberg::Vst::Event e {};
        if (whole->getEvent (i, e) == Steinberg::kResultOk && blockPiecesDetail::inPiece (e.sampleOffset, start, end, first, last))
            indices[(size_t) count++] = i;
    }
}

inline Steinberg::tresult PLUGIN_API BlockPieces::Events::getEvent (Steinberg::int32 index, Steinberg::Vst::Event& e)
{
    if (index < 0 || index >= count)
        return Steinberg::kResultFalse;
    const auto result = whole->getEvent (indices[(size_t) index], e);
    e.sampleOffset = blockPiecesDetail::movedBack (e.sampleOffset, start);
    return result;
}

inline Steinberg::tresult PLUGIN_API BlockPieces::Events::queryInterface (const Steinberg::TUID iid, void** object)
{
    return blockPiecesDetail::answerQuery<Steinberg::Vst::IEventList> (this, iid, object, Steinberg::Vst::IEventList_iid);
}

inline void BlockPieces::Points::select (Steinberg::Vst::IParamValueQueue* queue, Steinberg::int32 pieceStart, Steinberg::int32 end, bool isFirst, bool isLast) noexcept
{
    whole = queue;
    start = pieceStart;
    first = 0;
    count = 0;
    // A queue's points come in the order of their offsets: the piece's are one run of them.
    const auto total = whole->getPointCount();
    for (Steinberg::int32 i = 0; i < total; ++i)
    {
        Steinberg::int32 offset = 0;
        Steinberg::Vst::ParamValue value = 0.0;
        if (whole->getPoint (i, offset, value) != Steinberg::kResultOk)
            continue;
        if (blockPiecesDetail::inPiece (offset, start, end, isFirst, isLast))
        {
            if (count == 0)
                first = i;
            count = i - first + 1;
        }
    }
}

inline Steinberg::tresult PLUGIN_API BlockPieces::Points::getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset, Steinberg::Vst::ParamValue& value)
{
    if (index < 0 || index >= count)
        return Steinberg::kResultFalse;
    const auto result = whole->getPoint (first + index, sampleOffset, value);
    sampleOffset = blockPiecesDetail::movedBack (sampleOffset, start);
    return result;
}

inline Steinberg::tresult PLUGIN_API BlockPieces::Points::queryInterface (const Steinberg::TUID iid, void** object)
{
    return blockPiecesDetail::answerQuery<Steinberg::Vst::IParamValueQueue> (this, iid, object, Steinberg::Vst::IParamValueQueue_iid);
}

inline BlockPieces::Changes::Changes() : queues ((size_t) maximumParameters) {}

inline void BlockPieces::Changes::select (Steinberg::Vst::IParameterChanges* list, Steinberg::int32 pieceStart, Steinberg::int32 pieceEnd, bool isFirst, bool isLast) noexcept
{
    whole = list;
    start = pieceStart;
    end = pieceEnd;
    first = isFirst;
    last = isLast;
}

inline Steinberg::Vst::IParamValueQueue* PLUGIN_API BlockPieces::Changes::getParameterData (Steinberg::int32 index)
{
    auto* queue = whole->getParameterData (index);
    if (queue == nullptr || index < 0)
        return nullptr;
    if (index >= (Steinberg::int32) queues.size())
        return first ? queue : nullptr;
    queues[(size_t) index].select (queue, start, end, first, last);
    return &queues[(size_t) index];
}

inline Steinberg::tresult PLUGIN_API BlockPieces::Changes::queryInterface (const Steinberg::TUID iid, void** object)
{
    return blockPiecesDetail::answerQuery<Steinberg::Vst::IParameterChanges> (this, iid, object, Steinberg::Vst::IParameterChanges_iid);
}

inline bool BlockPieces::begin (Steinberg::Vst::ProcessData& data, Steinberg::int32 prepared) noexcept
{
    const auto size = data.symbolicSampleSize;
    const auto fits = data.numInputs >= 0 && data.numOutputs >= 0 && data.numInputs <= maximumBuses
                   && data.numOutputs <= maximumBuses
                   && blockPiecesDetail::channelCount (data.inputs, data.numInputs, size) + blockPiecesDetail::channelCount (data.outputs, data.numOutputs, size)
                          <= maximumChannels;
    if (! fits || prepared <= 0)
    {
        // No room to describe the pieces, or no size to cut them to: the block is silence.
        for (Steinberg::int32 b = 0; data.outputs != nullptr && b < data.numOutputs; ++b)
            if (auto** pointers = blockPiecesDetail::channelPointers (data.outputs[b], size))
                for (Steinberg::int32 ch = 0; ch < data.outputs[b].numChannels; ++ch)
                    if (pointers[ch] != nullptr)
                        std::memset (pointers[ch], 0, (size_t) (data.numSamples * blockPiecesDetail::sampleBytes (size)));
        return false;
    }
    silence.fill (~(Steinberg::uint64) 0);
    return true;
}

inline Steinberg::Vst::ProcessData& BlockPieces::piece (const Steinberg::Vst::ProcessData& data, Steinberg::int32 start, Steinberg::int32 length) noexcept
{
    const auto size = data.symbolicSampleSize;
    const auto first = start == 0;
    const auto last = start + length >= data.numSamples;
    current = data;
    current.numSamples = length;

    size_t next = 0;
    const auto move = [&] (Steinberg::Vst::AudioBusBuffers* from, Steinberg::int32 count, auto& to) -> Steinberg::Vst::AudioBusBuffers*
    {
        if (from == nullptr)
            return nullptr;
        for (Steinberg::int32 b = 0; b < count; ++b)
        {
            to[(size_t) b] = from[b];
            auto** pointers = blockPiecesDetail::channelPointers (from[b], size);
            if (pointers == nullptr)
                continue;
            auto** moved = &channels[next];
            for (Steinberg::int32 ch = 0; ch < from[b].numChannels; ++ch)
                moved[ch] = pointers[ch] == nullptr ? nullptr
                                                     : static_cast<char*> (pointers[ch]) + start * blockPiecesDetail::sampleBytes (size);
            next += (size_t) std::max (0, from[b].numChannels);
            if (size == Steinberg::Vst::kSample64)
                to[(size_t) b].channelBuffers64 = reinterpret_cast<Steinberg::Vst::Sample64**> (moved);
            else
                to[(size_t) b].channelBuffers32 = reinterpret_cast<Steinberg::Vst::Sample32**> (moved);
        }
        return to.data();
    };
    current.inputs = move (data.inputs, data.numInputs, inputs);
    current.outputs = move (data.outputs, data.numOutputs, outputs);
    for (Steinberg::int32 b = 0; current.outputs != nullptr && b < data.numOutputs; ++b)
        outputs[(size_t) b].silenceFlags = 0;

    if (data.inputEvents != nullptr)
    {
        events.select (data.inputEvents, start, start + length, first, last);
        current.inputEvents = &events;
    }
    if (data.inputParameterChanges != nullptr)
    {
        changes.select (data.inputParameterChanges, start, start + length, first, last);
        current.inputParameterChanges = &changes;
    }
    current.outputParameterChanges = last ? data.outputParameterChanges : nullptr;
    current.outputEvents = last ? data.outputEvents : nullptr;

    if (data.processContext != nullptr)
    {
        // Where the host's next block would have stood: the clocks always run on, the song's position only while it
        // plays (a stopped host gives every block the same position).
        context = *data.processContext;
        const auto rate = context.sampleRate;
        const auto seconds = rate > 0.0 && std::isfinite (rate) ? start / rate : 0.0;
        context.continousTimeSamples += start;
        if ((context.state & Steinberg::Vst::ProcessContext::kSystemTimeValid) != 0)
            context.systemTime += (Steinberg::int64) std::llround (seconds * 1.0e9);
        if ((context.state & Steinberg::Vst::ProcessContext::kPlaying) != 0)
        {
            context.projectTimeSamples += start;
            const auto tempo = context.tempo;
            if ((context.state & Steinberg::Vst::ProcessContext::kProjectTimeMusicValid) != 0
                && (context.state & Steinberg::Vst::ProcessContext::kTempoValid) != 0 && tempo > 0.0 && std::isfinite (tempo))
            {
                context.projectTimeMusic += seconds * tempo / 60.0;
                const auto barLength = context.timeSigDenominator > 0
                                           ? 4.0 * context.timeSigNumerator / context.timeSigDenominator
                                           : 0.0;
                if ((context.state & Steinberg::Vst::ProcessContext::kBarPositionValid) != 0
                    && (context.state & Steinberg::Vst::ProcessContext::kTimeSigValid) != 0 && barLength > 0.0)
                {
                    const auto bars = std::floor ((context.projectTimeMusic - context.barPositionMusic) / barLength);
                    if (std::isfinite (bars) && bars > 0.0)
                        context.barPositionMusic += bars * barLength;
                }
            }
        }
        current.processContext = &context;
    }
    return current;
}

inline void BlockPieces::keepSilenceFlags() noexcept
{
    for (Steinberg::int32 b = 0; current.outputs != nullptr && b < current.numOutputs; ++b)
        silence[(size_t) b] &= outputs[(size_t) b].silenceFlags;
}

inline void BlockPieces::finish (Steinberg::Vst::ProcessData& data) noexcept
{
    for (Steinberg::int32 b = 0; data.outputs != nullptr && b < data.numOutputs; ++b)
        data.outputs[b].silenceFlags = silence[(size_t) b];
}
} // namespace sorvane::boundary
