#pragma once
// Link tables: entries through which a subsystem calls one built on top of it.
// Every entry starts as missing_link; the shell installs them all, and its
// start-up check refuses to go on with one missing in every build. A call of a
// missing entry is a programming error: it names the entry's type and ends the
// program, in every build of the test programs, the scripted program and the
// tools too, so that a test never runs on past an entry its fixture left out.

// Ends the program, except in a release build of the shipped one, which lets
// missing entries pass (let_missing_links_pass): there the start-up check
// keeps them from being reached.
void missing_link_called(const char* signature);
// The shipped program's, before main().
void let_missing_links_pass();

template <class R, class... A>
R missing_link(A...) {
    missing_link_called(__PRETTY_FUNCTION__);
    return R();
}

template <class R, class... A>
bool link_installed(R (*entry)(A...)) {
    return entry != nullptr && entry != &missing_link<R, A...>;
}
