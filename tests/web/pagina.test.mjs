// The web page in a real browser: headless Chromium loads build/wasm/web/index.html from
// disk, opens each file and shows its findings, which must be those of
// `escriturador validar --json` on the same file; after loading, the page asks nothing of
// any network. Screenshots of the findings and of a line's fields go to the output
// folder, and the time of a 100,000-line file in the page is printed against the
// native program's.
//
//   node pagina.test.mjs --pagina build/wasm/web/index.html --programa build/default/escriturador \
//        --saida build/web [--plantados DIR] [--linhas 100000]
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const raiz = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const opcoes = {
  pagina: path.join(raiz, 'build/wasm/web/index.html'),
  programa: path.join(raiz, 'build/default/escriturador'),
  saida: path.join(raiz, 'build/web'),
  plantados: '',
  linhas: '100000',
  chromium: process.env.CHROMIUM || '/usr/bin/chromium',
};
for (let i = 2; i < process.argv.length; i += 2) opcoes[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];

let falhas = 0, passaram = 0;
function falha(texto) {
  ++falhas;
  console.error(`FALHA: ${texto}`);
}
function passou(texto) {
  ++passaram;
  console.log(`ok ${texto}`);
}

fs.mkdirSync(opcoes.saida, { recursive: true });
const arquivos = path.join(opcoes.saida, 'arquivos');
fs.rmSync(arquivos, { recursive: true, force: true });
fs.mkdirSync(arquivos, { recursive: true });

function programa(args, cwd) {
  const r = spawnSync(opcoes.programa, args, { cwd, encoding: 'utf8', maxBuffer: 1 << 28 });
  if (r.error) throw r.error;
  return r;
}

// The files: every example built by gerar, and the planted-fault files of the checker's
// tests (written there by that test), each beside the others under one folder.
const casos = [];
for (const exemplo of fs.readdirSync(path.join(raiz, 'examples')).filter((n) => n.endsWith('.txt')).sort()) {
  const nome = exemplo.replace(/\.txt$/, '.arquivo.txt');
  const r = programa(['gerar', path.join(raiz, 'examples', exemplo), '-o', path.join(arquivos, nome)]);
  if (r.status !== 0) falha(`gerar ${exemplo}: ${r.stderr}`);
  else casos.push(nome);
}
if (opcoes.plantados) {
  for (const nome of fs.readdirSync(opcoes.plantados).sort()) {
    fs.copyFileSync(path.join(opcoes.plantados, nome), path.join(arquivos, nome));
    casos.push(nome);
  }
}

// A file of `n` lines: record 10, 11, record 50 lines (the examples' first one, its
// number counting up) and record 90, made by gerar from its input.
function arquivoGrande(n) {
  const exemplo = fs.readFileSync(path.join(raiz, 'examples/loja-janeiro-2013.txt'), 'utf8').split('\n');
  const cabeca = exemplo.filter((l) => /^\|1[01]\|/.test(l));
  const r50 = exemplo.find((l) => l.startsWith('|50|')).split('|');
  const linhas = [...cabeca];
  for (let i = 0; linhas.length < n - 2; ++i) {
    r50[8] = String(1 + (i % 999999));
    linhas.push(r50.join('|'));
  }
  const entrada = path.join(arquivos, 'grande-entrada.txt');
  fs.writeFileSync(entrada, linhas.join('\n') + '\n');
  const nome = 'grande.arquivo.txt';
  const r = programa(['gerar', entrada, '-o', path.join(arquivos, nome)]);
  if (r.status !== 0) throw new Error(`gerar do arquivo grande: ${r.stderr.slice(0, 2000)}`);
  fs.rmSync(entrada);
  return nome;
}

function esperados(nome) {
  const r = programa(['validar', nome, '--json'], arquivos);
  if (r.status === 2 && r.stdout.trim() === '') throw new Error(`validar ${nome}: ${r.stderr}`);
  return JSON.parse(r.stdout);
}

const chave = (a) => JSON.stringify(Object.keys(a).sort().map((k) => [k, a[k]]));

const navegador = await puppeteer.launch({
  executablePath: opcoes.chromium,
  headless: true,
  userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'escriturador-chromium-')),
  args: ['--no-sandbox', '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--disable-dev-shm-usage'],
});
try {
  const pagina = await navegador.newPage();
  await pagina.setViewport({ width: 1280, height: 900 });
  const erros = [];
  pagina.on('pageerror', (e) => erros.push(String(e)));
  pagina.on('console', (m) => { if (m.type() === 'error') erros.push(m.text()); });

  // Every request after the page's own files have loaded is a fault, and is refused.
  let carregada = false;
  const pedidos = [];
  await pagina.setRequestInterception(true);
  pagina.on('request', (pedido) => {
    const url = pedido.url();
    if (url.startsWith('data:') || url.startsWith('blob:')) return pedido.continue();
    if (carregada || !url.startsWith('file:')) {
      pedidos.push(url);
      return pedido.abort();
    }
    return pedido.continue();
  });
  await pagina.goto(pathToFileURL(opcoes.pagina).href, { waitUntil: 'load' });
  await pagina.waitForSelector('body[data-carregado]', { timeout: 60000 });
  carregada = true;

  const entrada = await pagina.$('#arquivo');
  async function abrir(nome) {
    const antes = await pagina.evaluate(() => document.body.dataset.pronto || '');
    await entrada.uploadFile(path.join(arquivos, nome));
    await pagina.waitForFunction((a) => (document.body.dataset.pronto || '') !== a, { timeout: 120000 }, antes);
    // Cleared so that the same file chosen again is a change.
    await pagina.evaluate(() => { document.getElementById('arquivo').value = ''; });
  }

  let comMaisAchados = null;
  for (const nome of casos) {
    await abrir(nome);
    const naPagina = await pagina.$$eval('[data-achado]', (els) => els.map((e) => JSON.parse(e.dataset.achado)));
    const doPrograma = esperados(nome);
    const a = naPagina.map(chave).sort(), b = doPrograma.map(chave).sort();
    if (JSON.stringify(a) !== JSON.stringify(b)) {
      falha(`${nome}: a página mostra ${naPagina.length} problemas, validar --json dá ${doPrograma.length}`);
      const sobra = a.filter((x) => !b.includes(x)), falta = b.filter((x) => !a.includes(x));
      for (const x of sobra.slice(0, 5)) console.error(`  só na página: ${x}`);
      for (const x of falta.slice(0, 5)) console.error(`  só no programa: ${x}`);
    } else {
      passou(`${nome}: ${naPagina.length} problemas, os mesmos de validar --json`);
    }
    const comCampo = naPagina.filter((a) => a.campo).length;
    if (comCampo > 0 && (!comMaisAchados || naPagina.length > comMaisAchados.n)) comMaisAchados = { nome, n: naPagina.length };
  }

  // The screenshots: the findings of the file with most of them, and the fields of the
  // line of its first finding.
  if (comMaisAchados) {
    await abrir(comMaisAchados.nome);
    await pagina.screenshot({ path: path.join(opcoes.saida, 'achados.png'), fullPage: false });
    // A finding that names its field, so that the field view has it marked.
    await pagina.evaluate(() => {
      const achados = [...document.querySelectorAll('[data-achado]')];
      const escolhido = achados.find((e) => JSON.parse(e.dataset.achado).campo) || achados[0];
      escolhido.querySelector('a').click();
    });
    await pagina.waitForSelector('#campos table, #campos p');
    await pagina.screenshot({ path: path.join(opcoes.saida, 'campos.png'), fullPage: false });
    if ((await pagina.$$('#campos tr.falho')).length === 0) console.log(`aviso: nenhum campo marcado na linha mostrada de ${comMaisAchados.nome}`);
    console.log(`telas: ${path.join(opcoes.saida, 'achados.png')}, ${path.join(opcoes.saida, 'campos.png')}`);
  }

  // Building a file from the pipe-delimited input, in the page, gives gerar's file.
  {
    const exemplo = 'loja-janeiro-2013.txt';
    await pagina.evaluate((texto) => {
      document.querySelector('[data-aba="gerar"]').click();
      document.getElementById('texto-entrada').value = texto;
      document.getElementById('botao-gerar').click();
    }, fs.readFileSync(path.join(raiz, 'examples', exemplo), 'utf8'));
    await pagina.waitForSelector('#salvar:not([hidden])', { timeout: 30000 });
    const gerado = await pagina.evaluate(() => Array.from(window.escriturador.gerado || []));
    const nativo = fs.readFileSync(path.join(arquivos, exemplo.replace(/\.txt$/, '.arquivo.txt')));
    if (Buffer.compare(Buffer.from(gerado), nativo) !== 0) falha(`gerar na página: o arquivo de ${exemplo} difere do de escriturador gerar`);
    else passou(`gerar na página: ${exemplo} igual ao de escriturador gerar (${nativo.length} bytes)`);
  }

  // Read back in the page (ler) and built again (gerar): the same file, byte for byte.
  for (const nome of casos.filter((n) => n.endsWith('.arquivo.txt'))) {
    await abrir(nome);
    await pagina.evaluate(() => {
      window.escriturador.gerado = null;
      document.querySelector('[data-aba="gerar"]').click();
      document.getElementById('botao-ler').click();
      document.getElementById('botao-gerar').click();
    });
    const gerado = await pagina.evaluate(() => Array.from(window.escriturador.gerado || []));
    if (Buffer.compare(Buffer.from(gerado), fs.readFileSync(path.join(arquivos, nome))) !== 0)
      falha(`ler e gerar na página: ${nome} não volta igual`);
    else passou(`ler e gerar na página: ${nome} volta igual`);
  }

  // Speed: the same file checked by the native program and in the page, best of three.
  const linhas = Number(opcoes.linhas);
  if (linhas > 0) {
    const grande = arquivoGrande(linhas);
    let nativo = Infinity, naPagina = Infinity;
    for (let i = 0; i < 3; ++i) {
      const t0 = process.hrtime.bigint();
      const r = programa(['validar', grande, '--json'], arquivos);
      nativo = Math.min(nativo, Number(process.hrtime.bigint() - t0) / 1e6);
      if (i === 0 && r.status > 1) falha(`validar ${grande}: ${r.stderr}`);
      await abrir(grande);
      naPagina = Math.min(naPagina, await pagina.evaluate(() => window.escriturador.tempo));
    }
    const razao = naPagina / nativo;
    console.log(`velocidade: ${linhas} linhas, validar ${nativo.toFixed(0)} ms, página ${naPagina.toFixed(0)} ms: ` +
                `${razao.toFixed(2)}x o programa (meta: até 3x)`);
  }

  if (pedidos.length > 0) falha(`a página fez ${pedidos.length} pedidos depois de carregada: ${pedidos.slice(0, 5).join(', ')}`);
  else passou('nenhum pedido de rede depois de carregada');
  if (erros.length > 0) falha(`erros na página: ${erros.slice(0, 5).join(' | ')}`);
  else passou('nenhum erro de script na página');
} finally {
  await navegador.close();
}
// The line scripts/test counts.
console.log(`web: ${passaram} passed, ${falhas} failed`);
process.exit(falhas > 0 ? 1 : 0);
