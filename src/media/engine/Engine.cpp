// The media engine's entry point; the loader looks this symbol up after dlopen.
extern "C" __attribute__((visibility("default"))) int zandoval_engine_api_version()
{
    return 1;
}
