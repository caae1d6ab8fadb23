// The engine turns system errors into error-cell codes through the
// toolbox; the fuzz targets link the engine alone, so they get this stand-in.
namespace kelvo {
int ErrorCodeForErrno(int posix_errno) { return posix_errno == 0 ? 0 : 75; }
}  // namespace kelvo
