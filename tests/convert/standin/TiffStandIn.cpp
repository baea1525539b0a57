// A library that answers to libtiff's name and version but holds almost none of its functions:
// what a wrong or damaged file dropped into the program's LibAV folder looks like to the media
// engine. (libtiff, because nothing but the engine loads it, in every kind of build.)
extern "C" const char* TIFFGetVersion()
{
    return "stand-in";
}
