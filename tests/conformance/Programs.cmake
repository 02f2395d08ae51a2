# The conformance programs, one a family (tests/conformance/NAME.cpp): the
# handset's build runs each with HandsetRunner, the Windows build makes each
# an exe, and the Windows tests hold the two to each other.
set(QV_CONFORMANCE_PROGRAMS Messages Sends Processes Registry StateValues Waits TimeFormat)
