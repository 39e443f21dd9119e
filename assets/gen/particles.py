"""Particle definitions (XML property lists with the key set engine/particles/particle_system.h reads) and their
textures. Bursts have a finite duration; the shower spray and the falling hairs run until
the level moves the system away."""
import math
from xml.sax.saxutils import escape

from canvas import Canvas, Gradient, ellipse_pts, rgba
import common as C

BLEND_ADD = (770, 1)        # source alpha, one
BLEND_ALPHA = (770, 771)    # source alpha, one minus source alpha

BASE = dict(maxParticles=50, duration=0.5, emitterType=0, angle=90.0, angleVariance=180.0, speed=150.0,
            speedVariance=50.0, gravityx=0.0, gravityy=0.0, radialAcceleration=0.0, radialAccelVariance=0.0,
            tangentialAcceleration=0.0, tangentialAccelVariance=0.0, sourcePositionVariancex=0.0,
            sourcePositionVariancey=0.0, particleLifespan=1.0, particleLifespanVariance=0.2,
            startParticleSize=24.0, startParticleSizeVariance=8.0, finishParticleSize=6.0,
            finishParticleSizeVariance=2.0, rotationStart=0.0, rotationStartVariance=0.0, rotationEnd=0.0,
            rotationEndVariance=0.0,
            startColorRed=1.0, startColorGreen=1.0, startColorBlue=1.0, startColorAlpha=1.0,
            startColorVarianceRed=0.0, startColorVarianceGreen=0.0, startColorVarianceBlue=0.0,
            startColorVarianceAlpha=0.0,
            finishColorRed=1.0, finishColorGreen=1.0, finishColorBlue=1.0, finishColorAlpha=0.0,
            finishColorVarianceRed=0.0, finishColorVarianceGreen=0.0, finishColorVarianceBlue=0.0,
            finishColorVarianceAlpha=0.0,
            blendFuncSource=BLEND_ADD[0], blendFuncDestination=BLEND_ADD[1], maxRadius=0.0, maxRadiusVariance=0.0,
            minRadius=0.0, minRadiusVariance=0.0, rotatePerSecond=0.0, rotatePerSecondVariance=0.0,
            textureFileName='particle_star.png')


def rgb(prefix, r, g, b, a):
    return {f'{prefix}Red': r, f'{prefix}Green': g, f'{prefix}Blue': b, f'{prefix}Alpha': a}


SYSTEMS = {
    # small burst where a tool finished or an item was picked
    'ToolCompleteParticle.plist': dict(
        maxParticles=60, duration=0.6, speed=190.0, speedVariance=70.0, gravityy=-180.0, particleLifespan=0.9,
        particleLifespanVariance=0.3, startParticleSize=30.0, startParticleSizeVariance=12.0,
        finishParticleSize=4.0, rotationStartVariance=180.0, rotationEnd=180.0, rotationEndVariance=90.0,
        **rgb('startColor', 1.0, 0.85, 0.4, 1.0), **rgb('startColorVariance', 0.0, 0.3, 0.5, 0.0),
        **rgb('finishColor', 1.0, 0.5, 0.9, 0.0)),
    # a step done: confetti and stars falling from the top of the screen
    'PhaseCompleteParticle.plist': dict(
        maxParticles=220, duration=2.5, angle=270.0, angleVariance=25.0, speed=170.0, speedVariance=80.0,
        gravityy=-90.0, sourcePositionVariancex=384.0, sourcePositionVariancey=10.0, particleLifespan=3.2,
        particleLifespanVariance=0.6, startParticleSize=30.0, startParticleSizeVariance=12.0,
        finishParticleSize=18.0, finishParticleSizeVariance=6.0, rotationStartVariance=180.0,
        rotationEnd=360.0, rotationEndVariance=180.0,
        **rgb('startColor', 0.9, 0.6, 0.8, 1.0), **rgb('startColorVariance', 0.3, 0.4, 0.3, 0.0),
        **rgb('finishColor', 0.9, 0.7, 0.9, 0.6), **rgb('finishColorVariance', 0.2, 0.3, 0.2, 0.0),
        blendFuncSource=BLEND_ALPHA[0], blendFuncDestination=BLEND_ALPHA[1],
        textureFileName='particle_confetti.png'),
    # a squeezed pimple: a few droplets
    'Pimple.plist': dict(
        maxParticles=24, duration=0.15, speed=90.0, speedVariance=30.0, gravityy=-320.0, particleLifespan=0.45,
        particleLifespanVariance=0.1, startParticleSize=12.0, startParticleSizeVariance=4.0, finishParticleSize=3.0,
        **rgb('startColor', 1.0, 0.95, 0.8, 1.0), **rgb('finishColor', 1.0, 0.8, 0.7, 0.0),
        blendFuncSource=BLEND_ALPHA[0], blendFuncDestination=BLEND_ALPHA[1], textureFileName='particle_drop.png'),
    # the shower's spray, falling from the head onto the face while the shower is held
    'shower_view1_particle.plist': dict(
        maxParticles=140, duration=-1.0, angle=265.0, angleVariance=12.0, speed=280.0, speedVariance=50.0,
        gravityy=-420.0, sourcePositionVariancex=22.0, sourcePositionVariancey=4.0, particleLifespan=0.5,
        particleLifespanVariance=0.1, startParticleSize=16.0, startParticleSizeVariance=5.0, finishParticleSize=8.0,
        **rgb('startColor', 0.75, 0.9, 1.0, 0.9), **rgb('finishColor', 0.8, 0.95, 1.0, 0.0),
        blendFuncSource=BLEND_ALPHA[0], blendFuncDestination=BLEND_ALPHA[1], textureFileName='particle_water.png'),
    # plucked eyebrow hairs drifting down
    'Eye_Bro_Fall.plist': dict(
        maxParticles=16, duration=-1.0, angle=270.0, angleVariance=40.0, speed=40.0, speedVariance=20.0,
        gravityy=-220.0, sourcePositionVariancex=6.0, sourcePositionVariancey=4.0, particleLifespan=0.8,
        particleLifespanVariance=0.2, startParticleSize=18.0, startParticleSizeVariance=4.0, finishParticleSize=16.0,
        rotationStartVariance=180.0, rotationEnd=200.0, rotationEndVariance=120.0,
        **rgb('startColor', 0.3, 0.2, 0.15, 1.0), **rgb('finishColor', 0.3, 0.2, 0.15, 0.0),
        blendFuncSource=BLEND_ALPHA[0], blendFuncDestination=BLEND_ALPHA[1], textureFileName='particle_hair.png'),
    # a girl chosen on the character screen: hearts and stars around her name
    'Tap_on_number_particale.plist': dict(
        maxParticles=40, duration=0.4, speed=130.0, speedVariance=40.0, gravityy=-60.0, particleLifespan=1.0,
        particleLifespanVariance=0.3, startParticleSize=26.0, startParticleSizeVariance=8.0, finishParticleSize=6.0,
        sourcePositionVariancex=60.0, sourcePositionVariancey=15.0,
        **rgb('startColor', 1.0, 0.45, 0.75, 1.0), **rgb('startColorVariance', 0.0, 0.3, 0.25, 0.0),
        **rgb('finishColor', 0.8, 0.5, 1.0, 0.0), textureFileName='particle_heart.png'),
}

TEXTURES = ['particle_star.png', 'particle_confetti.png', 'particle_drop.png', 'particle_water.png',
            'particle_hair.png', 'particle_heart.png']


def jobs():
    return [('definitions', (), list(SYSTEMS), 0.2), ('textures', (), TEXTURES, 0.5)]


def plist_text(d):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<plist version="1.0">', '<dict>']
    for k in sorted(d):
        v = d[k]
        lines.append(f'\t<key>{k}</key>')
        if isinstance(v, str):
            lines.append(f'\t<string>{escape(v)}</string>')
        elif isinstance(v, int):
            lines.append(f'\t<integer>{v}</integer>')
        else:
            lines.append(f'\t<real>{v:g}</real>')
    lines += ['</dict>', '</plist>', '']
    return '\n'.join(lines)


def definitions():
    out = {}
    for name, over in SYSTEMS.items():
        d = dict(BASE)
        d.update(over)
        out[name] = plist_text(d)
    return out


def textures():
    out = {}
    cv = Canvas(32, 32)
    cv.poly(C.star_pts(16, 16, 15, 0.42), (255, 255, 255))
    cv.circle(16, 16, 6, (255, 255, 255), blur=1)
    out['particle_star.png'] = cv.final()
    cv = Canvas(32, 32)
    cv.poly([(6, 10), (26, 6), (28, 22), (8, 26)], (255, 255, 255))
    out['particle_confetti.png'] = cv.final()
    cv = Canvas(16, 16)
    cv.circle(8, 8, 7, (255, 255, 255))
    out['particle_drop.png'] = cv.final()
    cv = Canvas(16, 24)
    cv.poly([(8, 23), (14, 9), (11, 2), (5, 2), (2, 9)], rgba((255, 255, 255), 230))
    cv.circle(6, 9, 2, (255, 255, 255))
    out['particle_water.png'] = cv.final()
    cv = Canvas(8, 32)
    cv.tapered([(4, 2), (5, 16), (3, 30)], 3, 1, (255, 255, 255))
    out['particle_hair.png'] = cv.final()
    cv = Canvas(32, 32)
    cv.poly(C.heart_pts(16, 15, 15), (255, 255, 255))
    out['particle_heart.png'] = cv.final()
    return out
