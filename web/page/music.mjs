// The game's music in the page: the desktop's Ogg Vorbis files, fetched once the game has drawn
// its first frame, so that they never hold its start, decoded by the game's audio context and
// handed to its master bus's worklet, where the desktop's MusicMix plays them (bus-worklet.mjs).
// The game's C++ calls `pageMusic` (Module.music, src/audio/Music.cpp) with its audio context.
// Where the bus is Web Audio's nodes (audio.mjs), there is no worklet, and no music.

const kMusicFolder = 'music/';
// Each piece: its layers' files, and whether it loops.
const kPieces = {
  fight: { files: ['fight1.ogg', 'fight2.ogg', 'fight3.ogg'], loop: true },
  won: { files: ['won.ogg'], loop: false },
  landed: { files: ['landed.ogg'], loop: false },
};
// The game's MusicCue, in its order.
const kCues = ['won', 'landed'];

// Every piece's files, downloaded once; null for a page without music (a file that did not
// come), which then says so once and plays on without it.
let downloads = null;
export function fetchMusic() {
  if (downloads) {
    return downloads;
  }
  const names = Object.keys(kPieces);
  const pieceFiles = function (name) {
    return Promise.all(kPieces[name].files.map(function (file) {
      return fetch(kMusicFolder + file).then(function (response) {
        if (!response.ok) {
          throw new Error(file + ': HTTP ' + response.status);
        }
        return response.arrayBuffer();
      });
    }));
  };
  downloads = Promise.all(names.map(pieceFiles)).then(function (files) {
    const byName = {};
    names.forEach(function (name, i) {
      byName[name] = files[i];
    });
    return byName;
  }).catch(function (error) {
    console.warn('Morbleck: the music did not download (' + error.message +
                 '), so the game plays without it.');
    return null;
  });
  return downloads;
}

// Both layers of a decoded buffer, copied out of it, so that they can go to the worklet whole
// and the buffer be let go.
function stereoLayer(buffer) {
  const left = buffer.getChannelData(0).slice();
  const right = buffer.numberOfChannels > 1 ? buffer.getChannelData(1).slice() : left.slice();
  return [left, right];
}

function decode(context, bytes) {
  // The callbacks, which every engine takes; not every engine's decodeAudioData returns a promise.
  return new Promise(function (resolve, reject) {
    context.decodeAudioData(bytes.slice(0), resolve, reject);
  });
}

// The music of one audio context: what its worklet keeps, and what the game wants played.
// Messages to the worklet wait for its bus to be wired, and keep their order.
function MusicPlayer(context) {
  this.context = context;
  const input = context.destination;
  this.port = Promise.resolve(input.busWired).then(function () {
    return input.busWorklet ? input.busWorklet.port : null;
  });
  this.kept = new Set();
  this.wanted = null;
  this.gamePaused = false;
  this.reports = new Map();
  this.nextReport = 0;
  const reports = this.reports;
  this.port.then(function (port) {
    if (port) {
      port.onmessage = function (event) {
        const resolve = reports.get(event.data.id);
        reports.delete(event.data.id);
        resolve(event.data);
      };
    }
  });
  const player = this;
  // One piece after another, the fight first: it is wanted at once.
  fetchMusic().then(function (files) {
    return Object.keys(kPieces).reduce(function (previous, name) {
      return previous.then(function (port) {
        if (!files || !port) {
          return port;
        }
        return Promise.all(files[name].map(function (bytes) {
          return decode(context, bytes);
        })).then(function (buffers) {
          const layers = buffers.map(stereoLayer);
          const transfer = [];
          layers.forEach(function (layer) {
            transfer.push(layer[0].buffer, layer[1].buffer);
          });
          port.postMessage({ type: 'keep', name: name, loop: kPieces[name].loop, layers: layers },
                           transfer);
          player.kept.add(name);
          if (player.wanted && player.wanted.name === name) {
            player.send({ type: 'play', name: name, layers: player.wanted.layers });
          }
          return port;
        });
      });
    }, player.port);
  }).catch(function (error) {
    console.warn('Morbleck: the music could not be decoded (' + error + '), so the game ' +
                 'plays without it.');
  });
}
// Held while the game is paused, or the page hidden.
MusicPlayer.prototype.sendPaused = function () {
  this.send({ type: 'paused', paused: this.gamePaused || pageHidden });
};
MusicPlayer.prototype.send = function (message) {
  this.port.then(function (port) {
    if (port) {
      port.postMessage(message);
    }
  });
};
// From its start, once its files are here.
MusicPlayer.prototype.play = function (name, layers) {
  this.wanted = { name: name, layers: layers };
  if (this.kept.has(name)) {
    this.send({ type: 'play', name: name, layers: layers });
  }
};
MusicPlayer.prototype.report = function () {
  const player = this;
  return this.port.then(function (port) {
    if (!port) {
      return null;
    }
    const id = player.nextReport++;
    return new Promise(function (resolve) {
      player.reports.set(id, resolve);
      port.postMessage({ type: 'report', id: id });
    });
  });
};

let player = null;
function playerOf(context) {
  if (!context) {
    return null;
  }
  if (!player || player.context !== context) {
    player = new MusicPlayer(context);
  }
  return player;
}

// What the game asks for (Music.h), each with its audio context; without one (no audio) nothing.
export const pageMusic = {
  startFight: function (context, layers) {
    const to = playerOf(context);
    if (to) {
      to.play('fight', layers);
    }
  },
  setLayers: function (context, layers) {
    const to = playerOf(context);
    if (to && to.wanted && to.wanted.name === 'fight' && to.wanted.layers !== layers) {
      to.wanted.layers = layers;
      to.send({ type: 'layers', layers: layers });
    }
  },
  fadeOut: function (context) {
    const to = playerOf(context);
    if (to) {
      to.wanted = null;
      to.send({ type: 'fade' });
    }
  },
  playCue: function (context, cue) {
    const to = playerOf(context);
    if (to) {
      to.play(kCues[cue], 1);
    }
  },
  stop: function (context) {
    const to = playerOf(context);
    if (to) {
      to.wanted = null;
      to.send({ type: 'stop' });
    }
  },
  setMuted: function (context, muted) {
    const to = playerOf(context);
    if (to) {
      to.send({ type: 'muted', muted: muted !== 0 });
    }
  },
  setPaused: function (context, paused) {
    const to = playerOf(context);
    if (to) {
      to.gamePaused = paused !== 0;
      to.sendPaused();
    }
  },
};

// A hidden page gets no frames, so the game reads its hiding only once it is shown again, and
// pauses then: the page holds the music meanwhile, until the game has drawn its first frame
// after the return, by which it has paused the music itself if it pauses.
let pageHidden = false;
document.addEventListener('visibilitychange', function () {
  if (document.hidden && !pageHidden) {
    pageHidden = true;
    if (player) {
      player.sendPaused();
    }
  }
});
// Each frame that the game draws.
export function musicAfterFrame() {
  if (pageHidden && !document.hidden) {
    pageHidden = false;
    if (player) {
      player.sendPaused();
    }
  }
}

// For the page tests: what the game's music does now, as its worklet reports it (null without
// music or audio).
window.musicReport = function () {
  return player ? player.report() : Promise.resolve(null);
};
