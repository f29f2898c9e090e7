// Serves a folder of static files on 127.0.0.1, as any static web host
// would: the web page's folder (scripts/web.sh), for people and for the
// browser tests. GET and HEAD only, no listing, nothing outside the folder.
//
//   node scripts/web_serve.js FOLDER [PORT]
// prints the page's address on a line of its own and serves until stopped.
// PORT 0, or a port already taken, means any free one. As a module:
// serve(folder, port) resolves to the running server, whose address() has
// the port.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain; charset=utf-8',
  '.bin': 'application/octet-stream',
  '.png': 'image/png',
};

// The file a request asks for, or null when it lies outside the folder.
function file_for(root, url) {
  let name;
  try {
    name = decodeURIComponent(new URL(url, 'http://localhost').pathname);
  } catch (e) {
    return null;
  }
  if (name.endsWith('/')) name += 'zot_page.html';
  const file = path.resolve(root, `.${name}`);
  return file.startsWith(root + path.sep) ? file : null;
}

function answer(root, req, res) {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405, { Allow: 'GET, HEAD' });
    res.end();
    return;
  }
  const file = file_for(root, req.url);
  fs.stat(file || '', (err, st) => {
    if (!file || err || !st.isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found\n');
      return;
    }
    res.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': st.size,
      'Cache-Control': 'no-cache',
    });
    if (req.method === 'HEAD') res.end();
    else fs.createReadStream(file).pipe(res);
  });
}

function listen(server, port) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      server.removeListener('error', reject);
      resolve(server);
    });
  });
}

async function serve(folder, port = 0) {
  const root = path.resolve(folder);
  const server = http.createServer((req, res) => answer(root, req, res));
  try {
    return await listen(server, port);
  } catch (e) {
    if (e.code !== 'EADDRINUSE' || port === 0) throw e;
    return listen(server, 0);
  }
}

module.exports = { serve };

if (require.main === module) {
  const [folder, port] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node scripts/web_serve.js FOLDER [PORT]');
    process.exit(2);
  }
  serve(folder, Number(port || 0)).then((server) => {
    console.log('Serving the page; Ctrl-C stops.');
    console.log(`http://127.0.0.1:${server.address().port}/zot_page.html`);
  }, (e) => {
    console.error(`web_serve: ${e.message}`);
    process.exit(1);
  });
}
