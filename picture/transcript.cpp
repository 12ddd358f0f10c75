#include "transcript.h"

namespace picture {

Reading readTranscript(std::istream& /*in*/, Dialogue& dialogue) {
    dialogue = Dialogue{};
    return Reading{};
}

}  // namespace picture
