/* The floor for any SDL2 game here: a window that presents one cleared frame, then sleeps
 * in the event wait until it is closed. Writes the monotonic time of its first presented
 * frame to the file named by its first argument. */
#include <SDL.h>
#include <stdio.h>
#include <time.h>

int main(int argc, char** argv) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          1280, 720, SDL_WINDOW_RESIZABLE);
    if (!window) return 1;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) return 1;
    SDL_SetRenderDrawColor(renderer, 20, 70, 40, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    if (argc > 1) {
        FILE* f = fopen(argv[1], "w");
        if (f) {
            fprintf(f, "%.6f\n", (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9);
            fclose(f);
        }
    }
    int quit = argc > 2; /* a second argument: leave after the first frame */
    SDL_Event event;
    while (!quit && SDL_WaitEvent(&event)) {
        if (event.type == SDL_QUIT) quit = 1;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
