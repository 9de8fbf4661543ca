// Entry point: settle the heap and seed the random numbers, then run frames until the player
// quits.
#include "app/App.h"
#include "app/HeapPolicy.h"

#include <SDL.h>

#include <cstdlib>
#include <ctime>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

int main(int, char**)
{
    keepLargeBuffersOffTheHeap();
    std::srand(unsigned(std::time(nullptr)));
    {
        App app;
        while (app.step()) {
        }
    }
#ifdef __EMSCRIPTEN__
    // Once the frame loop has slept in the browser, main's return reaches no one: the page
    // learns of the end only from an exit, which the pending sleeps would otherwise put off.
    emscripten_force_exit(0);
#endif
    return 0;
}
