// A unit of the program's kind that includes one header, named by the build.
#include WIDGETS_PROBE_HEADER
