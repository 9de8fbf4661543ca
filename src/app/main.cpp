// Entry point: seed the random numbers, then run frames until the player quits.
#include "app/App.h"

#include <SDL.h>

#include <cstdlib>
#include <ctime>

int main(int, char**)
{
    std::srand(unsigned(std::time(nullptr)));
    App app;
    while (app.step()) {
    }
    return 0;
}
