// Makes the page that emcc takes as its shell: web/shell.html with its style sheet and its
// script modules (web/page) written into it, so that the page ships as one file. The build runs
// it with Node (which Debian's terser needs anyway); Minify.cmake then shrinks the result.
//
// Usage: node bundle-page.mjs SHELL OUTPUT [PLACEHOLDER=FILE ...]
//   SHELL   the page with <link rel="stylesheet" href="..."> and <script type="module" src="...">
//   OUTPUT  the page with both inline
//   PLACEHOLDER=FILE  a quoted PLACEHOLDER in the modules becomes FILE's bytes in base64
//
// The modules keep to a small part of the language of modules, which this file turns into one
// plain script: `import { a, b } from './x.js';` or `import './x.js';`, and `export` before a
// function, class, const, let or var. Each module runs once, in its own function, in the order
// its imports ask for; what it exports becomes a constant of the whole script. Two modules that
// export one name make the script fail to compile, at the build's terser and in the browser.
import fs from 'node:fs';
import path from 'node:path';

const kImport = /^import\s*(?:\{([^}]*)\}\s*from\s*)?'([^']+)';[ \t]*\n?/gm;
const kExport = /^export\s+(?:async\s+)?(?:function\*?|class|const|let|var)\s+([A-Za-z_$][\w$]*)/gm;

function fail(message) {
  console.error(`bundle-page: ${message}`);
  process.exit(1);
}

// The module at `file` and every module it imports, each once, imports first, into `out`.
function collect(file, out, visiting = new Set(), done = new Set()) {
  if (done.has(file)) {
    return;
  }
  if (visiting.has(file)) {
    fail(`${file} imports itself, through others`);
  }
  visiting.add(file);
  let source = fs.readFileSync(file, 'utf8');
  const replaced = [];
  for (const [placeholder, value] of embeds) {
    if (source.includes(`'${placeholder}'`)) {
      source = source.split(`'${placeholder}'`).join(`'${value}'`);
      replaced.push(placeholder);
    }
  }
  replaced.forEach((placeholder) => unused.delete(placeholder));
  for (const match of source.matchAll(kImport)) {
    const [, names = '', from] = match;
    if (!from.startsWith('./')) {
      fail(`${file}: only modules beside it can be imported (${from})`);
    }
    if (/\bas\b|\*/.test(names)) {
      fail(`${file}: imports keep their names (${match[0].trim()})`);
    }
    collect(path.join(path.dirname(file), from), out, visiting, done);
  }
  const body = source.replace(kImport, '');
  const otherExport = /^export\b(?!\s+(async\s+)?(function|class|const|let|var)\b)/m;
  if (/^\s*import\b/m.test(body) || otherExport.test(body)) {
    fail(`${file}: an import or export of a form this bundler does not read`);
  }
  const names = [...body.matchAll(kExport)].map((match) => match[1]);
  const code = body.replace(/^export\s+/gm, '');
  const name = path.relative(path.dirname(entry), file);
  const list = names.join(', ');
  out.push(names.length > 0
    ? `// ${name}\nconst { ${list} } = (() => {\n${code}\nreturn { ${list} };\n})();\n`
    : `// ${name}\n(() => {\n${code}\n})();\n`);
  visiting.delete(file);
  done.add(file);
}

const [shellFile, outputFile, ...embedArgs] = process.argv.slice(2);
if (!shellFile || !outputFile) {
  fail('usage: node bundle-page.mjs SHELL OUTPUT [PLACEHOLDER=FILE ...]');
}
const embeds = new Map(embedArgs.map((arg) => {
  const at = arg.indexOf('=');
  if (at < 1) {
    fail(`not PLACEHOLDER=FILE: ${arg}`);
  }
  return [arg.slice(0, at), fs.readFileSync(arg.slice(at + 1)).toString('base64')];
}));
const unused = new Set(embeds.keys());

const shellDir = path.dirname(shellFile);
let page = fs.readFileSync(shellFile, 'utf8');
const styleLink = page.match(/<link rel="stylesheet" href="([^"]+)">/);
const moduleScript = page.match(/<script type="module" src="([^"]+)"><\/script>/);
if (!styleLink || !moduleScript) {
  fail(`${shellFile} needs one <link rel="stylesheet" href="..."> and one ` +
       '<script type="module" src="..."></script>');
}
const entry = path.join(shellDir, moduleScript[1]);
const modules = [];
collect(entry, modules);
if (unused.size > 0) {
  fail(`no module holds '${[...unused].join("', '")}'`);
}
const style = fs.readFileSync(path.join(shellDir, styleLink[1]), 'utf8');
// Functions as replacements, so that a `$` in the code stays as it is.
page = page.replace(styleLink[0], () => `<style>\n${style}</style>`);
page = page.replace(moduleScript[0],
                    () => `<script>\n'use strict';\n(() => {\n${modules.join('')}})();\n</script>`);
fs.mkdirSync(path.dirname(outputFile), { recursive: true });
fs.writeFileSync(outputFile, page);
