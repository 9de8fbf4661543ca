// Frame pacing by sleeping, never by spinning; in the browser, by the display's frames.
#include "app/FramePacing.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

const Uint32 kUnsyncedFrameMs = 16;
const Uint32 kSyncedFrameMs = 1;

} // namespace

#ifdef __EMSCRIPTEN__
// The page shows what the game drew only once the game hands control back to the browser, best in
// step with the display: one requestAnimationFrame per game frame, with the game unwound by
// Asyncify meanwhile (web.cmake names this import). A hidden page gets no animation frames until
// it is shown again, so the wait ends at the hiding instead: the game's next frame reads SDL's
// event for it before the frames stop, and what the game does about it is in place for the long
// frame after the return. The game is woken through callUserCallback, as Emscripten's own timers
// wake it, so that its exit still ends the page's program.
// clang-format off
EM_JS(void, waitForDisplayFrame, (), {
    Asyncify.handleSleep((wakeUp) => {
        const wake = () => {
            cancelAnimationFrame(frame);
            document.removeEventListener('visibilitychange', wakeIfHidden);
            callUserCallback(wakeUp);
        };
        const wakeIfHidden = () => {
            if (document.hidden) {
                wake();
            }
        };
        const frame = requestAnimationFrame(wake);
        document.addEventListener('visibilitychange', wakeIfHidden);
    });
});
// clang-format on
#endif

Uint32 paceFrame(Uint32& lastTicks, int32_t swapControl, TickSource ticks, Sleeper sleep)
{
#ifdef __EMSCRIPTEN__
    // The page counts as synchronised (swapControl 1), so the sleeps below happen only when the
    // page was hidden within a millisecond of the previous frame.
    waitForDisplayFrame();
#endif
    const Uint32 minimum = swapControl != 0 ? kSyncedFrameMs : kUnsyncedFrameMs;
    // Unsigned difference, so a wrap of the tick counter is harmless.
    Uint32 elapsed = ticks() - lastTicks;
    while (elapsed < minimum) {
#ifdef __EMSCRIPTEN__
        // Called directly: Asyncify unwinds only through direct calls to the waits (web.cmake),
        // and the page's sleeper is always SDL_Delay.
        static_cast<void>(sleep);
        SDL_Delay(1);
#else
        sleep(1);
#endif
        elapsed = ticks() - lastTicks;
    }
    lastTicks += elapsed;
    return elapsed;
}
