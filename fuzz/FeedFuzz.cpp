// Week feeds and week files: the feed parser on its own, then the whole week-file check with its header.
#include "FuzzSupport.h"

#include "sky/Dataset.h"
#include "sky/Feed.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    torvik::fuzz::startUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = torvik::fuzz::textOf (data, size);
    torvik::fuzz::requireShallowJson (text, ostvel::maximumFeedDepth);

    const auto feed = ostvel::parseFeed (text);
    if (feed.error.isNotEmpty() && ! feed.approaches.empty())
        std::abort();
    for (size_t i = 1; i < feed.approaches.size(); ++i)
        if (feed.approaches[i].time < feed.approaches[i - 1].time)
            std::abort();

    const auto check = ostvel::checkDataset (text, "Fuzzed");
    if (check.error.isEmpty() && (check.feed.approaches.empty() || check.title.isEmpty()))
        std::abort();
    return 0;
}
