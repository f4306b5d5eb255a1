#pragma once

namespace aberly {

// Finds the front-most graph window.

class AberlyCommon {
public:
    // The number of the front-most visible graph window, 0 when there is none.
    int frontMostGraphNumber() const;
};

} // namespace aberly
