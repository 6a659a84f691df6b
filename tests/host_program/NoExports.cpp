// A library the host can load that is not the module.
extern "C" int host_program_no_exports_marker() { return 1; }
