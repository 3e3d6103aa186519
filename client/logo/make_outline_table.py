#!/usr/bin/env python3
"""Writes logo_outline_table.cpp, the logo intro's outline: "Pelmora" in three monoline script
strokes, a thin rounded frame and a heart, as float triplets in the table's format (a triplet
with z = -1 ends a contour, two in a row end the table). y grows towards the bottom of the
screen. Run it from this folder after changing the drawing, and commit both files."""
import math


def catmull(points, samples=24):
    # centripetal Catmull-Rom through the points (ends doubled)
    P = [points[0]] + points + [points[-1]]
    out = []
    for i in range(1, len(P) - 2):
        p0, p1, p2, p3 = P[i-1], P[i], P[i+1], P[i+2]
        def tj(ti, a, b):
            return ti + max(1e-6, math.hypot(b[0]-a[0], b[1]-a[1]) ** 0.5)
        t0 = 0; t1 = tj(t0, p0, p1); t2 = tj(t1, p1, p2); t3 = tj(t2, p2, p3)
        for s in range(samples):
            t = t1 + (t2 - t1) * s / samples
            def lerp(a, b, ta, tb):
                if tb - ta < 1e-9: return a
                return ((tb-t)/(tb-ta)*a[0] + (t-ta)/(tb-ta)*b[0], (tb-t)/(tb-ta)*a[1] + (t-ta)/(tb-ta)*b[1])
            A1 = lerp(p0, p1, t0, t1); A2 = lerp(p1, p2, t1, t2); A3 = lerp(p2, p3, t2, t3)
            B1 = lerp(A1, A2, t0, t2); B2 = lerp(A2, A3, t1, t3)
            out.append(lerp(B1, B2, t1, t2))
    out.append(points[-1])
    return out

def resample(poly, spacing, closed=False):
    if closed: poly = poly + [poly[0]]
    L = [0.0]
    for a, b in zip(poly, poly[1:]): L.append(L[-1] + math.hypot(b[0]-a[0], b[1]-a[1]))
    total = L[-1]
    n = max(2, int(round(total / spacing)))
    out = []; j = 0
    count = n if closed else n + 1
    for k in range(count):
        s = total * k / n
        while j < len(L) - 2 and L[j+1] < s: j += 1
        seg = L[j+1] - L[j]
        f = 0 if seg == 0 else (s - L[j]) / seg
        a, b = poly[j], poly[j+1]
        out.append((a[0] + f*(b[0]-a[0]), a[1] + f*(b[1]-a[1])))
    if closed: out.append(out[0])
    return out

def stroke(ctrl, spacing=0.036):
    return resample(catmull(ctrl), spacing)

SCALE = 0.85

# y grows downwards. Baseline y = 0.12, x-height top y = -0.12, ascender top y = -0.40.
def P_glyph(x):
    return [(x-0.05,0.13),(x,0.10),(x+0.015,-0.02),(x+0.02,-0.20),(x+0.025,-0.34),(x+0.06,-0.41),
            (x+0.14,-0.44),(x+0.23,-0.42),(x+0.29,-0.35),(x+0.29,-0.26),(x+0.24,-0.20),(x+0.15,-0.17),(x+0.06,-0.18)]
# e, l, m in one stroke starting at x
def ELM(x):
    pts = [(x,0.10),(x+0.09,0.07),(x+0.19,0.01),(x+0.235,-0.08),(x+0.20,-0.16),(x+0.115,-0.175),
           (x+0.045,-0.11),(x+0.025,0.0),(x+0.06,0.095),(x+0.14,0.135),(x+0.23,0.10)]
    x += 0.26
    # l loop: rises to the right, back down on the left
    pts += [(x+0.06,-0.03),(x+0.105,-0.18),(x+0.115,-0.32),(x+0.08,-0.41),(x+0.01,-0.42),(x-0.035,-0.34),
            (x-0.04,-0.17),(x-0.03,0.0),(x+0.0,0.10),(x+0.06,0.13),(x+0.14,0.09)]
    x += 0.17
    # m as a wave: arch, valley, arch
    s = 0.155
    pts += [(x+0.02,0.02),(x+0.03,-0.06),(x+0.06,-0.115),(x+0.03+s/2,-0.135),(x+0.03+s-0.03,-0.115),
            (x+0.03+s,-0.05),(x+0.03+s,0.04),(x+0.045+s,0.10),(x+0.03+1.5*s,0.125),(x+0.015+2*s,0.10),
            (x+0.03+2*s,0.04),(x+0.03+2*s,-0.05),(x+0.06+2*s,-0.115),(x+0.03+2.5*s,-0.135),(x+3*s,-0.115),
            (x+0.03+3*s,-0.05),(x+0.03+3*s,0.04),(x+0.05+3*s,0.10),(x+0.10+3*s,0.125),(x+0.15+3*s,0.10)]
    return pts, x + 0.15 + 3*s
def ORA(x):
    pts = [(x+0.16,-0.07),(x+0.11,-0.125),(x+0.045,-0.12),(x+0.0,-0.06),(x-0.005,0.03),(x+0.04,0.105),
           (x+0.11,0.125),(x+0.165,0.07),(x+0.18,-0.02),(x+0.165,-0.11),(x+0.21,-0.14),(x+0.26,-0.125)]
    x += 0.26
    # r: the shoulder, the stem down, the exit
    pts += [(x+0.05,-0.135),(x+0.10,-0.11),(x+0.12,-0.05),(x+0.125,0.04),(x+0.14,0.11),(x+0.19,0.125),(x+0.25,0.09)]
    x += 0.25
    # a: up to the bowl's top right, round the bowl, then the stem
    pts += [(x+0.07,0.0),(x+0.12,-0.09),(x+0.07,-0.13),(x+0.0,-0.11),(x-0.035,-0.04),(x-0.03,0.06),(x+0.02,0.12),
            (x+0.09,0.11),(x+0.14,0.03),(x+0.175,-0.07),(x+0.19,-0.125),(x+0.19,-0.02),(x+0.20,0.08),(x+0.24,0.13),(x+0.30,0.11)]
    return pts, x + 0.30

def heart(cx, cy, size):
    pts = []
    N = 200
    for i in range(N):
        t = 2*math.pi*i/N
        x = 16*math.sin(t)**3
        y = 13*math.cos(t) - 5*math.cos(2*t) - 2*math.cos(3*t) - math.cos(4*t)
        pts.append((cx + size*x/32, cy - size*y/32))
    return pts

def frame(a, b, e=3.0):
    pts = []
    N = 400
    for i in range(N):
        t = 2*math.pi*i/N
        c, s = math.cos(t), math.sin(t)
        pts.append((a*math.copysign(abs(c)**(2/e), c), b*math.copysign(abs(s)**(2/e), s)))
    return pts

def build():
    x0 = -0.80
    Pc = P_glyph(x0)
    elm, xe = ELM(x0+0.36)
    ora, xa = ORA(xe+0.04)
    strokes = [resample(catmull(Pc), 0.036), resample(catmull(elm), 0.036), resample(catmull(ora), 0.036)]
    minx = min(p[0] for s in strokes for p in s); maxx = max(p[0] for s in strokes for p in s)
    cx = 0.5*(minx+maxx)
    strokes = [[(p[0]-cx, p[1]) for p in s] for s in strokes]
    half = 0.5*(maxx-minx)
    hx = xa - cx - 0.42
    closed = [resample(frame(half+0.10, 0.57), 0.075, closed=True), resample(heart(hx, -0.345, 0.26), 0.035, closed=True)]
    K = SCALE
    strokes = [[(K*p[0], K*p[1]) for p in s] for s in strokes]
    closed = [[(K*p[0], K*p[1]) for p in s] for s in closed]
    return strokes, closed, xa


def emit(path):
    strokes, closed, _ = build()
    lines = []
    for contour in strokes + closed:
        for x, y in contour:
            lines.append("    %.5ff, %.5ff, 0.0f," % (x, y))
        lines.append("    0.0f, 0.0f, -1.0f,")
    lines.append("    0.0f, 0.0f, -1.0f,")
    with open(path, "w") as out:
        out.write("// The logo intro's outline, written by make_outline_table.py: three script strokes spelling\n")
        out.write("// the game's name, a thin frame and a heart, centred on the origin, y towards the screen's bottom.\n")
        out.write("#include \"client/logo/logo_contours.h\"\n\n")
        out.write("const float LogoOutlineTable[] = {\n")
        out.write("\n".join(lines) + "\n};\n\n")
        out.write("const size_t LogoOutlineTableLength = sizeof LogoOutlineTable / sizeof LogoOutlineTable[0];\n")


if __name__ == "__main__":
    emit("logo_outline_table.cpp")
