// The resource files themselves are compiled in by qt_add_resources; a static
// library needs one source of its own.
namespace z950_resources {
int version() {
    return 1;
}
}  // namespace z950_resources
