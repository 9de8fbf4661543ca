// The game's sound in the page: its audio context, woken by the player's first key or click,
// and the desktop's master bus between the game's sounds and the speakers.
import { kWorkletName, workletScript } from './bus-worklet.mjs';

// Browsers keep sound off until the player has pressed a key or clicked. The game makes its
// audio context when the first game starts; every key press and click wakes any context of
// the page that is still waiting, but for one whose master bus is not wired yet (below).
var audioContexts = [];
var waitingForBus = new Set();
var touched = false;
var PageAudioContext = window.AudioContext || window.webkitAudioContext;
if (PageAudioContext) {
  window.AudioContext = function (options) {
    var context = new PageAudioContext(options);
    audioContexts.push(context);
    // The game's mixer connects every sound to the context's destination: that is now the
    // master bus.
    if (window.Module && Module.masterBus) {
      var input = connectMasterBus(context, Module.masterBus);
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
    if (context.state === 'suspended' && !waitingForBus.has(context)) {
      context.resume();
    }
  });
}
// Browsers count the end of a touch as the gesture that may start sound, not its start.
['keydown', 'mousedown', 'touchend', 'pointerup'].forEach(function (type) {
  document.addEventListener(type, resumeAudio, true);
});

// A bus that is still being wired would lose the sounds that start before it is, or play
// them past it: the context stands still until then, and the first sounds come a moment late.
function holdUntilWired(context, input) {
  if (input.busKind) {
    return;
  }
  waitingForBus.add(context);
  context.suspend();
  input.busWired.then(function () {
    waitingForBus.delete(context);
    // Sound may start by itself only after a key press or a click.
    if (touched) {
      context.resume().catch(function () {});
    }
  });
}

// The desktop's master bus in the page, from the same settings (`bus`, the game's
// Module.masterBus), made in one of two ways: 'nodes', Web Audio's own nodes, or 'worklet',
// the desktop's own code in an audio worklet (masterBusProcessor below), for a browser whose
// compressor node cannot stand for the desktop's compressor (masterBusKind). `kind` forces
// one of them. Returns the node that takes the sounds in, at once; the bus behind it may be
// wired a moment later. Its busWired resolves to the kind of bus once it is wired, and its
// busKind is set then. The page tests render through it too.
function connectMasterBus(context, bus, kind) {
  // The context's own: the page's wrapper makes the bus the game's destination.
  var speakers = context.destination;
  // Emscripten's mixer pans each mono sound to the middle with equal power, 3 dB down on each
  // side, where the desktop's mixer plays it at full level on both.
  var input = gainNode(context, 20 * Math.log10(Math.SQRT2));
  var wire = function (chosen) {
    if (chosen === 'worklet') {
      var worklet = new AudioWorkletNode(context, kWorkletName, {
        numberOfInputs: 1,
        numberOfOutputs: 1,
        outputChannelCount: [2],
        channelCount: 2,
        channelCountMode: 'explicit',
        channelInterpretation: 'speakers',
        processorOptions: bus,
      });
      input.connect(worklet);
      worklet.connect(speakers);
    } else {
      connectNodeBus(context, bus, input, speakers);
    }
    input.busKind = chosen;
    return chosen;
  };
  kind = kind || settledBusKind;
  if (kind === 'nodes') {
    input.busWired = Promise.resolve(wire(kind));
    return input;
  }
  // The worklet's script loads into each context by itself. Where it cannot, or the browser
  // has no worklets, the nodes play.
  input.busWired = (kind ? Promise.resolve(kind) : masterBusKind(bus)).then(function (chosen) {
    if (chosen !== 'worklet') {
      return wire('nodes');
    }
    return context.audioWorklet.addModule(workletScript()).then(function () {
      return wire('worklet');
    });
  }).catch(function () {
    return wire('nodes');
  });
  return input;
}
window.connectMasterBus = connectMasterBus;

function gainNode(context, db) {
  var node = context.createGain();
  node.gain.value = Math.pow(10, db / 20);
  return node;
}
// A compressor node adds a make-up gain of its own (its curve's gain at full scale, inverted,
// to the power 0.6), which `ownMakeupDb` holds for the gain after it to take back out.
function compressorNode(context, thresholdDb, ratio, attackMs, releaseMs) {
  var node = context.createDynamicsCompressor();
  node.threshold.value = thresholdDb;
  node.knee.value = 0;
  node.ratio.value = ratio;
  node.attack.value = attackMs / 1000;
  node.release.value = releaseMs / 1000;
  node.ownMakeupDb = -0.6 * thresholdDb * (1 - 1 / ratio);
  return node;
}
// The node reaches the gain it aims for within its attack time, where the desktop's gain
// moves with a time constant of the attack time and gets within 1 % of it in five.
function busCompressorNode(context, bus) {
  return compressorNode(context, bus.thresholdDb, bus.ratio, 5 * bus.attackMs, bus.releaseMs);
}

// The bus as Web Audio's nodes make it: the compressor, its make-up gain, and a limiter at the
// ceiling, between `input` and `speakers`.
function connectNodeBus(context, bus, input, speakers) {
  var compressor = busCompressorNode(context, bus);
  // The node's steepest ratio, with no attack, as near a limiter as it comes.
  var limiter = compressorNode(context, bus.ceilingDbtp, 20, 0, bus.limiterReleaseMs);
  [input, compressor, gainNode(context, bus.makeupDb - compressor.ownMakeupDb), limiter,
   gainNode(context, -limiter.ownMakeupDb), speakers].reduce(function (from, to) {
    from.connect(to);
    return to;
  });
}

// Which bus this browser gets, found once (a promise of 'nodes' or 'worklet'), and once found,
// settledBusKind. The nodes wherever the browser's compressor node lets its gain come back
// while no sound plays into it, as the desktop's does between two sounds; Firefox's stands
// still then, and every sound after a loud one stays down. Also the nodes where the page has
// no audio worklets (an address other than https or the local machine, an old browser).
var busKind = null;
var settledBusKind = null;
function masterBusKind(bus) {
  if (!busKind) {
    var worklets = window.isSecureContext && window.AudioWorkletNode &&
                   window.OfflineAudioContext;
    // A probe that fails, even as it starts, leaves the nodes.
    busKind = new Promise(function (resolve) {
      resolve(worklets ? compressorNodeRecovers(bus) : true);
    })
      .catch(function () {
        return true;
      })
      .then(function (recovers) {
        settledBusKind = recovers ? 'nodes' : 'worklet';
        return settledBusKind;
      });
  }
  return busKind;
}
window.masterBusKind = function () {
  return masterBusKind(Module.masterBus);
};

// Measured offline: a loud half second through the bus's compressor node, half a second
// in which no sound plays, and the same sound again. A node that came back starts the second
// nearly as loud as the first; one that stood still, as quiet as the first ended. The two are
// sources of their own, as a source playing silence keeps every browser's node running.
var kProbe = { rate: 44100, level: 0.5, loudSeconds: 0.5, quietSeconds: 0.5,
               againSeconds: 0.05, peakSeconds: 0.01 };
function compressorNodeRecovers(bus) {
  var rate = kProbe.rate;
  var againAt = kProbe.loudSeconds + kProbe.quietSeconds;
  var context = new OfflineAudioContext(1, Math.round((againAt + kProbe.againSeconds) * rate),
                                        rate);
  var node = busCompressorNode(context, bus);
  node.connect(context.destination);
  [[0, kProbe.loudSeconds], [againAt, kProbe.againSeconds]].forEach(function (part) {
    var source = context.createConstantSource();
    source.offset.value = kProbe.level;
    source.connect(node);
    source.start(part[0]);
    source.stop(part[0] + part[1]);
  });
  return context.startRendering().then(function (rendered) {
    var samples = rendered.getChannelData(0);
    var peakAfter = function (seconds) {
      var from = Math.round(seconds * rate);
      var peak = 0;
      for (var i = from; i < from + Math.round(kProbe.peakSeconds * rate); ++i) {
        peak = Math.max(peak, Math.abs(samples[i]));
      }
      return peak;
    };
    var first = peakAfter(0);
    var ended = peakAfter(kProbe.loudSeconds - kProbe.peakSeconds);
    var again = peakAfter(againAt);
    // Nearer, in dB, to how the first started than to how it ended.
    return again * again > first * ended;
  });
}
// Found while the game loads, long before its first game makes the audio context.
window.addEventListener('load', function () {
  if (window.Module && Module.masterBus) {
    masterBusKind(Module.masterBus);
  }
});
