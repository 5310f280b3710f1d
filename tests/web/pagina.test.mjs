// The web page in a real browser: headless Chromium loads build/wasm/web/index.html from
// disk, opens each file and shows its findings, which must be those of
// `escriturador validar --json` on the same file; after loading, the page asks nothing of
// any network. A planted fault is mended by typing in its field and the saved file is
// judged by validar; lines are inserted and deleted with record 90 kept right; every
// view passes axe-core; the one-file page works on its own. Screenshots go to the
// output folder, and the time, memory and longest main-thread task of a
// 1,000,000-line file in the page are printed against the native program's.
//
//   node pagina.test.mjs --pagina build/wasm/web/index.html --programa build/default/escriturador \
//        --saida build/web [--plantados DIR] [--linhas 1000000] [--uma-pagina build/wasm/web/escriturador.html]
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const require = createRequire(import.meta.url);

const raiz = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const opcoes = {
  pagina: path.join(raiz, 'build/wasm/web/index.html'),
  programa: path.join(raiz, 'build/default/escriturador'),
  saida: path.join(raiz, 'build/web'),
  plantados: '',
  linhas: '1000000',
  'uma-pagina': '',
  reparos: '',
  chromium: process.env.CHROMIUM || '/usr/bin/chromium',
};
for (let i = 2; i < process.argv.length; i += 2) opcoes[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
// Paths given relative to where the test was started; validar runs in another folder.
for (const k of ['pagina', 'programa', 'saida', 'plantados', 'uma-pagina', 'reparos']) if (opcoes[k]) opcoes[k] = path.resolve(opcoes[k]);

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
  async function abrir(nome, pag = pagina) {
    const antes = await pag.evaluate(() => document.body.dataset.pronto || '');
    await (pag === pagina ? entrada : await pag.$('#arquivo')).uploadFile(path.join(arquivos, nome));
    await pag.waitForFunction((a) => (document.body.dataset.pronto || '') !== a, { timeout: 300000 }, antes);
    // Cleared so that the same file chosen again is a change.
    await pag.evaluate(() => { document.getElementById('arquivo').value = ''; });
  }
  // Waits for the check of the file as it is now, after a change.
  async function verificada(antes) {
    await pagina.waitForFunction((a) => (document.body.dataset.pronto || '') !== a && !document.body.dataset.verificando,
      { timeout: 120000 }, antes);
  }
  const pronto = () => pagina.evaluate(() => document.body.dataset.pronto || '');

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

  // The lines by record the summary shows are the checker's, as validar counts them
  // (record 90 among them, never "?").
  for (const nome of casos.filter((n) => n.endsWith('.arquivo.txt'))) {
    await abrir(nome);
    const naPagina = await pagina.evaluate(() => window.escriturador.registros.map(([r, n]) => `${r}: ${n}`).join(', '));
    const resumo = programa(['validar', nome], arquivos).stderr.match(/linhas lidas \(([^)]*)\)/);
    if (!resumo || resumo[1] !== naPagina) falha(`${nome}: linhas por registro na página (${naPagina}) e em validar (${resumo?.[1]})`);
    else passou(`${nome}: linhas por registro as de validar (${naPagina})`);
  }

  // Downloads go to a folder of the test, as a person's browser would save them.
  const baixados = path.join(opcoes.saida, 'baixados');
  fs.rmSync(baixados, { recursive: true, force: true });
  fs.mkdirSync(baixados, { recursive: true });
  const cdp = await pagina.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: baixados });
  // Saves in the page and answers the bytes the browser wrote and the page's verdict.
  async function salvar() {
    const antes = await pagina.evaluate(() => document.body.dataset.salvo || '');
    await pagina.click('#salvar-arquivo');
    await pagina.waitForFunction((a) => (document.body.dataset.salvo || '') !== a, { timeout: 120000 }, antes);
    const nome = await pagina.evaluate(() => window.escriturador.salvo.nome);
    const caminho = path.join(baixados, nome);
    for (let i = 0; i < 100 && !fs.existsSync(caminho); ++i) await new Promise((r) => setTimeout(r, 100));
    const bytes = fs.readFileSync(caminho);
    fs.rmSync(caminho);
    const veredito = await pagina.evaluate(() => window.escriturador.salvo.resposta);
    return { bytes, veredito, texto: await pagina.$eval('#salvo', (e) => e.textContent) };
  }
  const linhaDe = (bytes, n) => bytes.toString('latin1').split('\r\n')[n - 1];
  // The entry of the line's field labelled `nome`.
  const campo = (nome) => pagina.evaluate((n) => '#' + [...document.querySelectorAll('#campos label')]
    .find((l) => l.textContent.startsWith(n)).htmlFor, nome);
  async function digitar(seletor, texto) {
    await pagina.focus(seletor);
    await pagina.keyboard.down('Control');
    await pagina.keyboard.press('KeyA');
    await pagina.keyboard.up('Control');
    await pagina.keyboard.type(texto);
  }

  // Editing: a planted fault mended by typing in its field, found from the keyboard.
  const loja = 'loja-janeiro-2013.arquivo.txt';
  const original = fs.readFileSync(path.join(arquivos, loja));
  {
    const linhas = original.toString('latin1').split('\r\n');
    const n = linhas.findIndex((l) => l.startsWith('50')) + 1;
    const data = linhas[n - 1].slice(30, 38);  // record 50's date of issue, AAAAMMDD
    linhas[n - 1] = linhas[n - 1].slice(0, 30) + data.slice(0, 6) + '32' + linhas[n - 1].slice(38);
    fs.writeFileSync(path.join(arquivos, 'data-plantada.txt'), Buffer.from(linhas.join('\r\n'), 'latin1'));
    await abrir('data-plantada.txt');
    const achados = await pagina.evaluate(() => window.escriturador.achados.length);
    await pagina.keyboard.press('F8');
    const foco = await pagina.evaluate(() => ({ id: document.activeElement.id, linha: window.escriturador.linha,
      rotulo: document.activeElement.labels?.[0]?.textContent }));
    if (achados === 0 || foco.linha !== n || !foco.id.startsWith('campo-'))
      falha(`F8 não leva ao campo com problema: ${JSON.stringify(foco)} (${achados} problemas)`);
    else passou(`F8 leva ao campo com problema: linha ${n}, ${foco.rotulo}`);
    await pagina.screenshot({ path: path.join(opcoes.saida, 'editor.png') });
    let antes = await pronto();
    await digitar(`#${foco.id}`, `${data.slice(6)}/${data.slice(4, 6)}/${data.slice(0, 4)}`);
    await verificada(antes);
    const depois = await pagina.evaluate(() => window.escriturador.achados.length);
    if (depois !== 0) falha(`a data digitada deixou ${depois} problemas`);
    else passou('a data digitada no campo: o problema some');
    await pagina.screenshot({ path: path.join(opcoes.saida, 'editor-depois.png') });
    let s = await salvar();
    fs.writeFileSync(path.join(arquivos, 'salvo.txt'), s.bytes);
    const julgado = programa(['validar', 'salvo.txt', '--json'], arquivos);
    if (julgado.status !== 0 || JSON.parse(julgado.stdout).length !== 0 || Buffer.compare(s.bytes, original) !== 0)
      falha(`o arquivo salvo: validar ${julgado.status}, ${julgado.stdout.slice(0, 300)}; igual ao original: ${Buffer.compare(s.bytes, original) === 0}`);
    else passou(`o arquivo salvo: validar nada encontra, e é o arquivo sem a falha (${s.bytes.length} bytes)`);
    if (!s.veredito || s.veredito.erros + s.veredito.avisos !== 0) falha(`o veredito da página sobre o salvo: ${s.texto}`);
    else passou(`o veredito da página sobre o salvo: ${s.texto}`);

    // An edit the library refuses shows its message and changes nothing.
    await digitar(await campo('CNPJ'), '07351962000135');
    const mensagem = await pagina.$eval('#mensagem-edicao', (e) => e.textContent);
    s = await salvar();
    if (!/^Não mudou: .*CNPJ/.test(mensagem) || Buffer.compare(s.bytes, original) !== 0)
      falha(`CNPJ recusado: mensagem "${mensagem}", arquivo salvo igual: ${Buffer.compare(s.bytes, original) === 0}`);
    else passou(`CNPJ recusado: "${mensagem}", o arquivo salvo não muda`);

    // Undo and redo of a typed value.
    antes = await pronto();
    await digitar(await campo('Valor Total'), '1,00');
    await verificada(antes);
    const mudada = await pagina.evaluate((k) => new TextDecoder('latin1').decode(window.escriturador.linhas[k]), n - 1);
    await pagina.keyboard.down('Control');
    await pagina.keyboard.press('KeyZ');
    await pagina.keyboard.up('Control');
    const desfeita = await pagina.evaluate((k) => { const e = window.escriturador.linhas[k]; return typeof e === 'number' ? 'original' : new TextDecoder('latin1').decode(e); }, n - 1);
    await pagina.keyboard.down('Control');
    await pagina.keyboard.press('KeyY');
    await pagina.keyboard.up('Control');
    const refeita = await pagina.evaluate((k) => new TextDecoder('latin1').decode(window.escriturador.linhas[k]), n - 1);
    const esperada = linhaDe(original, n);
    if (mudada === esperada || !mudada.includes('0000000000100') || (desfeita !== 'original' && desfeita !== esperada) || refeita !== mudada)
      falha(`desfazer/refazer: mudada ${mudada}, desfeita ${desfeita}, refeita ${refeita}`);
    else passou('desfazer e refazer um valor digitado');
    await pagina.click('#desfazer');

    // Delete a line and insert one: record 90 is made again by the library.
    antes = await pronto();
    await pagina.click('#excluir-linha');
    await verificada(antes);
    s = await salvar();
    const r90 = (b) => b.toString('latin1').split('\r\n').filter((l) => l.startsWith('90')).join('');
    const conta50 = (b) => Number(r90(b).match(/50(\d{8})/)[1]);
    fs.writeFileSync(path.join(arquivos, 'salvo.txt'), s.bytes);
    let regras = JSON.parse(programa(['validar', 'salvo.txt', '--json'], arquivos).stdout).map((a) => a.regra);
    if (conta50(s.bytes) !== conta50(original) - 1 || regras.some((r) => r.startsWith('R90')))
      falha(`linha excluída: 90 dá ${conta50(s.bytes)} linhas 50 (eram ${conta50(original)}), regras ${regras}`);
    else passou(`linha excluída: o registro 90 conta ${conta50(s.bytes)} linhas 50`);
    await pagina.click('#desfazer');
    const campos = fs.readFileSync(path.join(raiz, 'examples/loja-janeiro-2013.txt'), 'utf8').split('\n')
      .find((l) => l.startsWith('|50|')).split('|').slice(2, -1);
    await pagina.select('#novo-registro', '50');
    await pagina.click('#nova-linha');
    for (let i = 0; i < campos.length; ++i) {
      const id = `#novo-${i}`;
      if (await pagina.$(`${id}:not([readonly])`)) await pagina.type(id, campos[i]);
    }
    antes = await pronto();
    await pagina.click('#formulario-novo button[type=submit]');
    await verificada(antes);
    await pagina.screenshot({ path: path.join(opcoes.saida, 'nova-linha.png') });
    s = await salvar();
    fs.writeFileSync(path.join(arquivos, 'salvo.txt'), s.bytes);
    regras = JSON.parse(programa(['validar', 'salvo.txt', '--json'], arquivos).stdout).map((a) => a.regra);
    const inserida = linhaDe(s.bytes, n + 1);
    if (conta50(s.bytes) !== conta50(original) + 1 || regras.some((r) => r.startsWith('R90')) || inserida !== linhaDe(original, n))
      falha(`linha inserida: 90 dá ${conta50(s.bytes)} linhas 50, regras ${regras}, linha ${inserida}`);
    else passou(`linha inserida pelo formulário: a linha de gerar, e o registro 90 conta ${conta50(s.bytes)} linhas 50`);
  }

  // Repair: with every change accepted, the page's repaired file is `corrigir`'s output
  // byte for byte, for the planted files of the repair tests and of the checker's.
  let comReparo = null;  // a file with changes and points to decide, for axe-core too
  if (!(await pagina.$eval('#aba-corrigir', (b) => b.hidden))) {
    const doReparo = [];
    if (opcoes.reparos) {
      for (const nome of fs.readdirSync(opcoes.reparos).sort()) {
        fs.copyFileSync(path.join(opcoes.reparos, nome), path.join(arquivos, `reparo-${nome}`));
        doReparo.push(`reparo-${nome}`);
      }
    }
    async function corrigirNaPagina() {
      const antes = await pagina.evaluate(() => document.body.dataset.corrigido || '');
      await pagina.click('#aba-corrigir');
      await pagina.click('#botao-corrigir');
      await pagina.waitForFunction((a) => (document.body.dataset.corrigido || '') !== a, { timeout: 120000 }, antes);
      return pagina.evaluate(() => window.escriturador.reparo.resposta);
    }
    let comparados = 0, maisMudancas = null, paraTela = null;
    for (const nome of [...doReparo, ...casos]) {
      const saida = path.join(arquivos, `${nome}.corrigido`);
      fs.rmSync(saida, { force: true });
      const r = programa(['corrigir', nome, '-o', saida], arquivos);
      if (!fs.existsSync(saida)) {
        if (r.status === 2 && /comando|command|ajuda/i.test(r.stderr) && comparados === 0 && !/\.txt/.test(r.stderr)) {
          falha(`escriturador corrigir não roda: ${r.stderr.slice(0, 200)}`);
          break;
        }
        continue;
      }
      await abrir(nome);
      const resposta = await corrigirNaPagina();
      const naPagina = Buffer.from(resposta.arquivo, 'latin1');
      const nativo = fs.readFileSync(saida);
      ++comparados;
      if (Buffer.compare(naPagina, nativo) !== 0) falha(`corrigir na página: ${nome} difere do de escriturador corrigir`);
      else passou(`corrigir na página: ${nome} igual ao de escriturador corrigir (${resposta.mudancas.length} mudanças, ${resposta.pendentes.length} a decidir)`);
      if (resposta.mudancas.length > 1 && (!maisMudancas || resposta.mudancas.length > maisMudancas.n)) maisMudancas = { nome, n: resposta.mudancas.length };
      // The picture: changes and what a person decides, both in view.
      const ambos = Math.min(resposta.mudancas.length, resposta.pendentes.length, 6);
      if (ambos > 0 && (!paraTela || ambos > paraTela.n)) paraTela = { nome, n: ambos };
      // And as `corrigir --estrito`, where that mends more.
      const estrita = `${saida}.estrito`;
      programa(['corrigir', nome, '-o', estrita, '--estrito'], arquivos);
      if (fs.existsSync(estrita) && Buffer.compare(fs.readFileSync(estrita), nativo) !== 0) {
        await pagina.evaluate(() => { window.escriturador.estrito = true; window.escriturador.reparo = null; });
        const r2 = await corrigirNaPagina();
        await pagina.evaluate(() => { window.escriturador.estrito = false; });
        if (Buffer.compare(Buffer.from(r2.arquivo, 'latin1'), fs.readFileSync(estrita)) !== 0)
          falha(`corrigir --estrito na página: ${nome} difere do de escriturador corrigir --estrito`);
        else passou(`corrigir --estrito na página: ${nome} igual ao de escriturador corrigir --estrito`);
      }
    }
    if (comparados === 0) falha('corrigir na página: nenhum arquivo comparado com escriturador corrigir');

    // Applied, one change turned down, saved: the saved file is the repair but that change.
    if (maisMudancas) {
      if (paraTela) {
        comReparo = paraTela.nome;
        await abrir(paraTela.nome);
        await corrigirNaPagina();
        await pagina.screenshot({ path: path.join(opcoes.saida, 'corrigir.png') });
      }
      await abrir(maisMudancas.nome);
      const resposta = await corrigirNaPagina();
      const todas = Buffer.from(resposta.arquivo, 'latin1');
      const recusada = resposta.mudancas.find((m) => m.revertivel && m.linha > 0 && m.linha_saida > 0);
      if (recusada) await pagina.click(`#aceitar-${recusada.indice}`);
      let antes = await pronto();
      await pagina.click('#aplicar-reparo');
      await verificada(antes);
      const s = await salvar();
      if (!recusada) {
        if (Buffer.compare(s.bytes, todas) !== 0) falha(`corrigir aplicado e salvo: ${maisMudancas.nome} difere do corrigido`);
        else passou(`corrigir aplicado e salvo: ${maisMudancas.nome} é o corrigido`);
      } else {
        const salvas = s.bytes.toString('latin1').split('\r\n'), corrigidas = todas.toString('latin1').split('\r\n');
        const diferentes = salvas.map((l, i) => (l !== corrigidas[i] ? i + 1 : 0)).filter(Boolean);
        const antesNaLinha = salvas[recusada.linha_saida - 1] ?? '';
        if (diferentes.length !== 1 || diferentes[0] !== recusada.linha_saida || !antesNaLinha.includes(recusada.antes.trim()))
          falha(`uma mudança recusada (${recusada.regra}, linha ${recusada.linha}): linhas diferentes do corrigido ${diferentes.slice(0, 5)}`);
        else passou(`uma mudança recusada (${recusada.regra}, linha ${recusada.linha}): só a sua linha fica como era`);
      }
      antes = await pronto();
      await pagina.click('#desfazer');
      await verificada(antes);
      const desfeito = await salvar();
      // The file as the page saves it: every line ended by CR LF.
      const linhasDoOriginal = fs.readFileSync(path.join(arquivos, maisMudancas.nome)).toString('latin1').split('\n');
      if (linhasDoOriginal.at(-1) === '') linhasDoOriginal.pop();
      const comoSalvo = Buffer.from(linhasDoOriginal.map((l) => l.replace(/\r$/, '') + '\r\n').join(''), 'latin1');
      if (Buffer.compare(desfeito.bytes, comoSalvo) !== 0) falha('desfazer a correção não devolve o arquivo');
      else passou('desfazer a correção devolve o arquivo como estava');
    }
  }

  // Accessibility: axe-core on each view; a serious or critical violation fails.
  {
    await abrir(comReparo || 'data-plantada.txt');
    await pagina.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
    for (const aba of ['achados', 'linhas', 'corrigir', 'resumo', 'gerar']) {
      if (await pagina.$eval(`#aba-${aba}`, (b) => b.hidden)) continue;
      await pagina.evaluate((a) => document.getElementById(`aba-${a}`).click(), aba);
      // Each view as it is used: the form of a new line open, the repair's changes shown.
      if (aba === 'linhas') await pagina.click('#nova-linha');
      if (aba === 'corrigir') {
        const antes = await pagina.evaluate(() => document.body.dataset.corrigido || '');
        await pagina.click('#botao-corrigir');
        await pagina.waitForFunction((a) => (document.body.dataset.corrigido || '') !== a, { timeout: 120000 }, antes);
      }
      await new Promise((r) => setTimeout(r, 200));
      const graves = await pagina.evaluate(async () => (await window.axe.run(document, { resultTypes: ['violations'], preload: false }))
        .violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
        .map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 2).map((n) => n.target.join(' ')).join('; ')}`));
      if (graves.length > 0) falha(`axe-core na vista ${aba}: ${graves.join(' | ')}`);
      else passou(`axe-core na vista ${aba}: nenhuma violação séria ou crítica`);
    }
  }

  // The one-file page, opened from disk on its own, finds what validar finds.
  if (opcoes['uma-pagina']) {
    const so = await navegador.newPage();
    const pedidosSo = [];
    await so.setRequestInterception(true);
    so.on('request', (pedido) => {
      const url = pedido.url();
      if (url.startsWith('data:') || url.startsWith('blob:') || url === pathToFileURL(opcoes['uma-pagina']).href) return pedido.continue();
      pedidosSo.push(url);
      return pedido.abort();
    });
    await so.goto(pathToFileURL(opcoes['uma-pagina']).href, { waitUntil: 'load' });
    await so.waitForSelector('body[data-carregado]', { timeout: 60000 });
    await abrir('data-plantada.txt', so);
    const naPagina = await so.evaluate(() => window.escriturador.achados);
    const doPrograma = esperados('data-plantada.txt');
    const tamanho = fs.statSync(opcoes['uma-pagina']).size;
    if (JSON.stringify(naPagina.map(chave).sort()) !== JSON.stringify(doPrograma.map(chave).sort()) || pedidosSo.length > 0)
      falha(`a página de um arquivo: ${naPagina.length} problemas (validar: ${doPrograma.length}), pedidos: ${pedidosSo.join(', ')}`);
    else passou(`a página de um arquivo (${(tamanho / 1048576).toFixed(1)} MiB) funciona sozinha, sem rede`);
    await so.close();
  }

  // A large file: the lines open and are checked in the worker, no main-thread task
  // blocks input for long, and the findings are validar's. Time and memory beside the
  // native program's.
  const linhas = Number(opcoes.linhas);
  if (linhas > 0) {
    const grande = arquivoGrande(linhas);
    const t0 = process.hrtime.bigint();
    const r = spawnSync('/usr/bin/time', ['-f', '%M', opcoes.programa, 'validar', grande, '--json'],
      { cwd: arquivos, encoding: 'utf8', maxBuffer: 1 << 30 });
    const nativo = Number(process.hrtime.bigint() - t0) / 1e6;
    const memoriaNativa = Number(r.stderr.trim().split('\n').at(-1)) / 1024;
    if (r.status > 1) falha(`validar ${grande}: ${r.stderr.slice(0, 500)}`);
    const doPrograma = JSON.parse(r.stdout);

    // The memory of the browser's processes, sampled while the page works.
    const processos = () => {
      const ps = spawnSync('ps', ['-e', '-o', 'pid=,ppid=,rss='], { encoding: 'utf8' }).stdout.trim().split('\n')
        .map((l) => l.trim().split(/\s+/).map(Number));
      const filhos = new Set([navegador.process().pid]);
      let mudou = true;
      while (mudou) { mudou = false; for (const [p, pp] of ps) if (filhos.has(pp) && !filhos.has(p)) { filhos.add(p); mudou = true; } }
      return ps.filter(([p]) => filhos.has(p)).reduce((t, [, , rss]) => t + rss, 0) / 1024;
    };
    await pagina.evaluate(() => {
      window.longas = [];
      new PerformanceObserver((l) => { for (const e of l.getEntries()) window.longas.push(e.duration); })
        .observe({ type: 'longtask' });
    });
    const base = processos();
    let pico = base;
    const amostras = setInterval(() => { pico = Math.max(pico, processos()); }, 200);
    const p0 = Date.now();
    await abrir(grande);
    const naPagina = Date.now() - p0;
    clearInterval(amostras);
    pico = Math.max(pico, processos());
    const { longas, achados, tempo } = await pagina.evaluate(() => ({ longas: window.longas, achados: window.escriturador.achados, tempo: window.escriturador.tempo }));
    const maisLonga = Math.max(0, ...longas);
    if (maisLonga >= 200) falha(`${linhas} linhas: a tarefa mais longa da página durou ${maisLonga.toFixed(0)} ms`);
    else passou(`${linhas} linhas: a tarefa mais longa da página durou ${maisLonga.toFixed(0)} ms (${longas.length} acima de 50 ms)`);
    if (JSON.stringify(achados.map(chave).sort()) !== JSON.stringify(doPrograma.map(chave).sort()))
      falha(`${linhas} linhas: a página dá ${achados.length} problemas, validar --json ${doPrograma.length}`);
    else passou(`${linhas} linhas: ${achados.length} problemas, os mesmos de validar --json`);
    // The list holds only the lines in view.
    await pagina.evaluate(() => document.getElementById('aba-linhas').click());
    const noDocumento = await pagina.$$eval('#lista-linhas [role=option]', (l) => l.length);
    if (noDocumento > 200) falha(`${linhas} linhas: ${noDocumento} linhas no documento`);
    else passou(`${linhas} linhas: só ${noDocumento} linhas no documento`);
    // The check shows its progress and can be cancelled; the lines stay to be seen.
    {
      await entrada.uploadFile(path.join(arquivos, grande));
      await pagina.waitForFunction(() => Number(document.getElementById('progresso').value) > 0, { timeout: 300000 });
      const antes = await pronto();
      await pagina.keyboard.press('Escape');
      const depois = await pagina.evaluate(() => ({ estado: document.getElementById('estado').textContent,
        andamento: document.getElementById('andamento').hidden, linhas: window.escriturador.linhas.length }));
      await pagina.evaluate(() => { document.getElementById('arquivo').value = ''; });
      if (!/cancelada/.test(depois.estado) || !depois.andamento || depois.linhas < linhas - 2 || (await pronto()) === antes)
        falha(`cancelar a verificação: ${JSON.stringify(depois)}`);
      else passou(`cancelar a verificação com Esc, depois do progresso: ${depois.estado}`);
    }
    console.log(`velocidade: ${linhas} linhas, validar ${nativo.toFixed(0)} ms e ${memoriaNativa.toFixed(0)} MiB; ` +
                `página ${naPagina} ms até os problemas (verificação no worker ${tempo.toFixed(0)} ms), ` +
                `${(pico - base).toFixed(0)} MiB a mais no navegador: ${(naPagina / nativo).toFixed(2)}x o programa (meta: até 3x)`);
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
