// A library that answers to SDL2's name but holds almost none of its functions: what a wrong
// or damaged file dropped into the program's LibAV folder looks like to the media engine.
extern "C" __attribute__((visibility("default"))) void SDL_GetVersion(void* version)
{
    static_cast<unsigned char*>(version)[0] = 2;
}
