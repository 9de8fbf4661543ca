// The game's sound in the page: its audio context, woken by the player's first key or click,
// and the desktop's master bus between the game's sounds and the speakers.
import { kWorkletName, workletScript, workletWasm } from './bus-worklet.mjs';

// Browsers keep sound off until the player has pressed a key or clicked. The game makes its
// audio context when the first game starts; every key press and click wakes any context of
// the page that is still waiting, once its master bus is wired (holdUntilWired).
const audioContexts = [];
let touched = false;
const PageAudioContext = window.AudioContext || window.webkitAudioContext;
if (PageAudioContext) {
  window.AudioContext = function (options) {
    const context = new PageAudioContext(options);
    audioContexts.push(context);
    // The game's mixer connects every sound to the context's destination: that is now the
    // master bus, and so is it for any other source of the page's sound.
    if (window.Module && Module.masterBus) {
      const input = connectMasterBus(context, Module.masterBus);
      Object.defineProperty(context, 'destination', { value: input });
      holdUntilWired(context, input);
    }
    return context;
  };
  window.AudioContext.prototype = PageAudioContext.prototype;
}
function resumeAudio() {
  touched = true;
  audioContexts.forEach(function (context) {
    if (context.state === 'suspended') {
      context.resume().catch(function () {});
    }
  });
}
// Browsers count the end of a touch as the gesture that may start sound, not its start.
['keydown', 'mousedown', 'touchend', 'pointerup'].forEach(function (type) {
  document.addEventListener(type, resumeAudio, true);
});

// A bus that is still being wired would lose the sounds that start before it is, or play
// them past it: the context stands still until then, and the first sounds come a moment late.
// Whoever resumes it meanwhile (the page on a key press, or Emscripten's mixer, which resumes a
// suspended context on the next keydown, mousedown or touchstart) resumes it once it is wired.
function holdUntilWired(context, input) {
  if (input.busKind) {
    return;
  }
  const resume = context.resume;
  context.resume = function () {
    return input.busWired.then(function () {
      return resume.call(context);
    });
  };
  context.suspend();
  input.busWired.then(function () {
    delete context.resume;
    // Sound may start by itself only after a key press or a click.
    if (touched) {
      context.resume().catch(function () {});
    }
  });
}

// The kind of bus that this page gives the game: 'worklet' where the desktop's bus can run, in an
// audio worklet, which a page has only in a secure context (https, or this machine) and in a
// browser of the last few years; else 'nodes'.
function masterBusKind() {
  return window.isSecureContext && window.AudioWorkletNode ? 'worklet' : 'nodes';
}

// The master bus for the page's sounds in `context`, from the desktop's settings (`bus`, the
// game's Module.masterBus), made in one of two ways: 'worklet', the desktop's own code in an
// audio worklet (bus-worklet.mjs), wherever the page has worklets; else 'nodes', Web Audio's
// own nodes (connectNodeBus), which stand for it less closely. `kind` forces one of them.
// Returns the node that takes the sounds in, at once; the bus behind it may be wired a moment
// later. Its busWired resolves to the kind of bus once it is wired, and its busKind is set
// then. The page tests render through it too.
function connectMasterBus(context, bus, kind) {
  // The context's own: the page's wrapper makes the bus the game's destination.
  const speakers = context.destination;
  // Emscripten's mixer pans each mono sound to the middle with equal power, 3 dB down on each
  // side, where the desktop's mixer plays it at full level on both.
  const input = gainNode(context, 20 * Math.log10(Math.SQRT2));
  const wireNodes = function (why) {
    console.warn('Morbleck: ' + why + ', so the master bus is made of Web Audio\'s own nodes, ' +
                 'which sound a little different from the desktop game\'s bus, and the game ' +
                 'plays without music.');
    connectNodeBus(context, bus, input, speakers);
    input.busKind = 'nodes';
    return input.busKind;
  };
  if ((kind || masterBusKind()) === 'nodes' || !context.audioWorklet) {
    input.busWired = Promise.resolve(wireNodes('this page has no audio worklets (it needs ' +
                                               'https, or a newer browser)'));
    return input;
  }
  input.busWired = context.audioWorklet.addModule(workletScript()).then(function () {
    const worklet = new AudioWorkletNode(context, kWorkletName, {
      numberOfInputs: 1,
      numberOfOutputs: 1,
      outputChannelCount: [2],
      channelCount: 2,
      channelCountMode: 'explicit',
      channelInterpretation: 'speakers',
      processorOptions: { wasm: workletWasm() },
    });
    input.connect(worklet);
    worklet.connect(speakers);
    // The music goes into the bus by the worklet's port (music.mjs).
    input.busWorklet = worklet;
    // A processor that fails as it starts (its WebAssembly refused, say) plays nothing.
    worklet.addEventListener('processorerror', function () {
      input.disconnect(worklet);
      input.busWorklet = null;
      wireNodes('the master bus\'s audio worklet stopped');
    });
    input.busKind = 'worklet';
    return input.busKind;
  }).catch(function (error) {
    return wireNodes('the master bus\'s audio worklet did not load (' + error + ')');
  });
  return input;
}

// For the page tests.
window.connectMasterBus = connectMasterBus;
window.masterBusKind = masterBusKind;

function gainNode(context, db) {
  const node = context.createGain();
  node.gain.value = Math.pow(10, db / 20);
  return node;
}
// A compressor node adds a make-up gain of its own (its curve's gain at full scale, inverted,
// to the power 0.6), which `ownMakeupDb` holds for the gain after it to take back out.
function compressorNode(context, thresholdDb, ratio, attackMs, releaseMs) {
  const node = context.createDynamicsCompressor();
  node.threshold.value = thresholdDb;
  node.knee.value = 0;
  node.ratio.value = ratio;
  node.attack.value = attackMs / 1000;
  node.release.value = releaseMs / 1000;
  node.ownMakeupDb = -0.6 * thresholdDb * (1 - 1 / ratio);
  return node;
}

// The bus as Web Audio's nodes make it, between `input` and `speakers`: the compressor, its
// make-up gain, and a limiter at the ceiling. The node reaches the gain it aims for within its
// attack time, where the desktop's gain moves with a time constant of the attack time and gets
// within 1 % of it in five. The limiter is the node's steepest ratio, with no attack, as near a
// limiter as it comes.
function connectNodeBus(context, bus, input, speakers) {
  const compressor = compressorNode(context, bus.thresholdDb, bus.ratio, 5 * bus.attackMs,
                                    bus.releaseMs);
  const limiter = compressorNode(context, bus.ceilingDbtp, 20, 0, bus.limiterReleaseMs);
  [input, compressor, gainNode(context, bus.makeupDb - compressor.ownMakeupDb), limiter,
   gainNode(context, -limiter.ownMakeupDb), speakers].reduce(function (from, to) {
    from.connect(to);
    return to;
  });
}
