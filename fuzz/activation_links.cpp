// Fuzz target: the activation links' editing operations (add, remove,
// clear, chain search) in random order over names that are and are not
// clones of one another, checked against a model of the link set: the
// counts and answers agree, and every chain found is made of real links.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "actors/ActivationEventsCanvas.h"
#include "fuzz/FuzzInput.h"

namespace {

const char* const kNames[] = {"", "a", "a.0", "a.1", "a.x", "a.", "b", "b.12", "ab", "a.0.1"};
constexpr int kNameCount = int(sizeof kNames / sizeof kNames[0]);

using Link = std::pair<std::string, std::string>;

std::string Name(fuzz::Reader& in) { return kNames[in.take(1) % kNameCount]; }

void CheckChain(const std::set<Link>& links, const std::string& from, const std::string& to) {
  std::vector<tvkString> found;
  bool reached = ActivationEventsCanvas::FindPath(tvkString(from.c_str()), tvkString(to.c_str()), &found);
  std::vector<std::string> route;
  for (tvkString& name : found) route.push_back(name.GetCharBuf());
  if (from.empty() || to.empty()) return fuzz::check(!reached && route.empty());
  if (from == to) return fuzz::check(reached && route == std::vector<std::string>{from});
  // A direct link is a chain of one step at most.
  if (links.count({from, to})) fuzz::check(reached && route.size() <= 2);
  fuzz::check(reached != route.empty());
  if (!reached) return;
  fuzz::check(route.front() == from);
  // Each later name is the receiver of some link.
  for (size_t i = 1; i < route.size(); ++i) {
    bool received = false;
    for (const Link& link : links) received = received || link.second == route[i];
    fuzz::check(received);
  }
  // A shortest chain never visits a name twice.
  fuzz::check(std::set<std::string>(route.begin(), route.end()).size() == route.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = fuzz::QuietWarnings();
  (void)quiet;
  fuzz::Reader in{data, size};
  std::set<Link> links;
  ActivationEventsCanvas::ClearLines();
  for (int step = 0; step < 400 && in.size; ++step) {
    const uint32_t op = in.take(1) % 4;
    const std::string first = Name(in), second = Name(in);
    const tvkString sender(first.c_str()), receiver(second.c_str());
    switch (op) {
      case 0: {
        bool fresh = !first.empty() && !second.empty() && !links.count({first, second});
        fuzz::check(ActivationEventsCanvas::AddLine(sender, receiver, nullptr) == fresh);
        if (fresh) links.insert({first, second});
        break;
      }
      case 1:
        fuzz::check(ActivationEventsCanvas::RemoveLine(sender, receiver) == (links.erase({first, second}) == 1));
        break;
      case 2:
        if (in.take(1) % 8 == 0) {
          ActivationEventsCanvas::ClearLines();
          links.clear();
        }
        break;
      default:
        CheckChain(links, first, second);
        break;
    }
    fuzz::check(ActivationEventsCanvas::LineCount() == int(links.size()));
  }
  ActivationEventsCanvas::ClearLines();
  return 0;
}
