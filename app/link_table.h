#pragma once
// Link tables: entries through which a subsystem calls one built on top of it.
// Every entry starts as missing_link; the shell installs them all at start-up,
// so an entry still missing is a programming error that stops a debug build.

#include <cassert>

template <class R, class... A>
R missing_link(A...) {
    assert(!"link entry not installed");
    return R();
}

template <class R, class... A>
bool link_installed(R (*entry)(A...)) {
    return entry != nullptr && entry != &missing_link<R, A...>;
}
