// The game's entry point. The game itself is not built yet: until it is, this program
// starts what the engine has so far and says so.
#include <cstdio>

int main()
{
    std::printf("Moravel: the game is not built yet; this build holds the engine core only.\n");
    return 0;
}
