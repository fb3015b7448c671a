// The stand-ins of the demo run and of the applicant's journey test, all on 127.0.0.1: the job
// service (its start page with the openings, the attachment library and the profile button, the
// talks import and the list of imported talks), the university's career-centre site with a few
// talks, and an employer whose application pages are the element-ui form of the fill corpus with an
// attachment section added (the page uploads the files it is given to its own server, which keeps
// their bytes).
//
// From Node:   const demo = await startDemoStandins({ servicePort, careerPort });
// As a child:  node tests/support/demo-standins.mjs <service-port> <career-port>
//              prints "READY <service origin> <career origin> <employer origin>"; stops on SIGTERM.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { startStandin } from './standin.mjs';
import { startCareerStandin } from './career-standin.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const ROOT = path.resolve(here, '../..');
const SERVICE_PAGE = path.join(here, 'demo', 'service.html');
export const EMPLOYER_FORM = path.join(ROOT, 'tests/browser/fixtures/forms-lib/element-ui/page.html');

// The openings on the service page; each link opens the employer's application page in a tab.
export const JOBS = [
  { id: 'qh-backend', title: '后端开发工程师（校招）', company: '青禾科技', city: '杭州' },
  { id: 'bc-data', title: '数据分析师（2027 届）', company: '北辰数据', city: '上海' },
  { id: 'yl-pm', title: '产品经理培训生', company: '云岭互联', city: '深圳' },
];

function day(n) {
  const d = new Date();
  d.setUTCDate(d.getUTCDate() + n);
  return d.toISOString().slice(0, 10);
}

// The career site's talks: a few companies over the next days.
export function demoTalks() {
  const rows = [
    ['青禾科技', '紫金港校区 大学生活动中心 201', 2], ['北辰数据', '玉泉校区 永谦报告厅', 3],
    ['云岭互联', '紫金港校区 东一 A 报告厅', 5], ['星澜汽车', '西溪校区 阶梯教室 3', 6],
    ['远帆证券', '紫金港校区 图书馆报告厅', 9],
  ];
  return rows.map(([dwmc, xjhcdmc, n], i) => ({
    xjhbh: `demo-${i + 1}`, dwmc, xjhmc: `${dwmc} 2027 届校园宣讲会`, xjhrq: `${day(n)} 14:00`, xjhcdmc, zbdz: '',
  }));
}

// What the employer adds to the corpus form: an attachment section (résumé and ID photo) whose files
// go to the employer's own server as they are chosen, as an application site's would.
const UPLOAD_SECTION = `
    <div class="section-title">附件</div>
    <el-form-item label="个人简历">
      <el-upload action="/api/upload" :auto-upload="false" :on-change="onUpload('resume')" accept=".pdf">
        <el-button size="small" type="primary">点击上传</el-button>
        <div slot="tip" class="el-upload__tip">只能上传 pdf 文件，且不超过 5MB</div>
      </el-upload>
    </el-form-item>
    <el-form-item label="证件照">
      <el-upload action="/api/upload" :auto-upload="false" list-type="picture" :on-change="onUpload('photo')" accept="image/*">
        <el-button size="small">选择文件</el-button>
      </el-upload>
    </el-form-item>
`;
const UPLOAD_METHOD = `onUpload: function (slot) {
        return function (file) {
          fetch('/api/upload?slot=' + slot + '&name=' + encodeURIComponent(file.name), { method: 'POST', body: file.raw });
        };
      },
      `;

function replaceOnce(text, what, by) {
  const at = text.indexOf(what);
  if (at < 0 || text.indexOf(what, at + 1) >= 0) throw new Error(`employer page: "${what.trim()}" is not there once`);
  return text.slice(0, at) + by + text.slice(at + what.length);
}

// The application page of one opening: the corpus form, its attachment section, the company's name.
export function employerPage(job, extraScript = '') {
  let page = fs.readFileSync(EMPLOYER_FORM, 'utf8');
  page = replaceOnce(page, '<title>网申 · 个人信息（element-ui）</title>', `<title>${job.company} · 网申 · ${job.title}</title>`);
  page = replaceOnce(page, '<div id="app">', `<div id="app">\n  <h2 style="margin:0 0 4px">${job.company} · ${job.title}</h2>`);
  page = replaceOnce(page, '    <el-form-item>\n      <el-button @click="clicks.next++">', UPLOAD_SECTION + '    <el-form-item>\n      <el-button @click="clicks.next++">');
  page = replaceOnce(page, 'methods: {\n', 'methods: {\n      ' + UPLOAD_METHOD);
  return page.replace('</body>', extraScript + '</body>');
}

export function servicePage(employerOrigin, extraScript = '') {
  const jobs = JOBS.map((j) => `<div class="job"><div class="what"><div>${j.title}</div>` +
    `<div class="co">${j.company} · ${j.city}</div></div>` +
    `<a id="job-${j.id}" target="_blank" href="${employerOrigin}/jobs/${j.id}">去网申</a></div>`).join('\n');
  return fs.readFileSync(SERVICE_PAGE, 'utf8').replace('<!--JOBS-->', jobs).replace('</body>', extraScript + '</body>');
}

const TYPES = { '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8', '.woff': 'font/woff', '.ttf': 'font/ttf' };

// The libraries the employer's page loads, from the checkout's node_modules only.
function libraryFile(reqPath) {
  const file = path.resolve(ROOT, '.' + decodeURIComponent(reqPath));
  const base = path.join(ROOT, 'node_modules') + path.sep;
  if (!file.startsWith(base) || !fs.existsSync(file) || !fs.statSync(file).isFile()) return { status: 404, body: 'not found' };
  return { type: TYPES[path.extname(file)] ?? 'application/octet-stream', body: fs.readFileSync(file) };
}

// Starts the three stand-ins. The service and career ports are the client's built-in origins (the
// demo and end-to-end builds bake them in); the employer takes a free port on the host "localhost",
// another site than the service's 127.0.0.1. The extra scripts are added to the service page and to
// the employer's pages (tests add their reporters there).
export async function startDemoStandins({ servicePort, careerPort, serviceScript = '', employerScript = '', talks = demoTalks(),
  start = startStandin } = {}) {
  const imported = [];
  const employer = await startStandin({
    routes: {
      '/__desktop_hook__': { status: 204, body: '' },
      '/api/upload': { type: 'application/json', body: '{"ok":true}' },
      '*': (req) => {
        const job = JOBS.find((j) => req.path === `/jobs/${j.id}`);
        if (job) return employerPage(job, employerScript);
        if (req.path.startsWith('/node_modules/')) return libraryFile(req.path);
        return { status: 404, body: 'not found' };
      },
    },
  });
  const employerOrigin = `http://localhost:${employer.port}`;
  const service = await start({
    port: servicePort,
    routes: {
      '/': () => servicePage(employerOrigin, serviceScript),
      '/__desktop_hook__': { status: 204, body: '' },
      '/report': { status: 204, body: '' },
      '/api/v1/talks/import': (req) => {
        let body = {};
        try { body = JSON.parse(req.body); } catch { return { status: 400, type: 'application/json', body: '{"ok":false}' }; }
        const records = Array.isArray(body.raw_records) ? body.raw_records : [];
        imported.splice(0, imported.length, ...records);
        return { type: 'application/json', body: JSON.stringify({ ok: true, imported: records.length }) };
      },
      '/api/v1/talks': () => ({ type: 'application/json', body: JSON.stringify(imported) }),
    },
  });
  let career;
  for (const end = Date.now() + 120000; ;) {
    try {
      career = await startCareerStandin({ port: careerPort });
      break;
    } catch (e) {
      if (e.code !== 'EADDRINUSE' || Date.now() > end) { await service.close(); await employer.close(); throw e; }
      await new Promise((r) => setTimeout(r, 500));
    }
  }
  career.set({ records: talks });
  return {
    service, career, employer, employerOrigin, imported,
    uploads: () => employer.requests.filter((r) => r.path === '/api/upload' && r.method === 'POST'),
    close: () => Promise.all([service.close(), career.close(), employer.close()]),
  };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [servicePort, careerPort] = process.argv.slice(2).map(Number);
  if (!servicePort || !careerPort) {
    process.stderr.write('usage: node tests/support/demo-standins.mjs <service-port> <career-port>\n');
    process.exit(2);
  }
  const demo = await startDemoStandins({ servicePort, careerPort });
  process.stdout.write(`READY ${demo.service.origin} ${demo.career.origin} ${demo.employerOrigin}\n`);
  const stop = () => demo.close().then(() => process.exit(0));
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
  // The demo's stand-ins end with the program that started them.
  process.stdin.on('end', stop);
  process.stdin.resume();
}
