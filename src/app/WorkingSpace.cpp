// The working-space view: the ceiling as a grey strip, the base plate and
// the arm's two links, red when the picked configuration is feasible and
// blue otherwise. Both handlers run inside the panel's events, with its
// rendering context current.
#include "Unit1.h"

#include "Arm.h"
#include "Geometry.h"
#include "Openglpanel.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <memory>

namespace {

constexpr double kFieldOfView = 45.0;
constexpr double kNearPlane = 1.0;
constexpr double kFarPlane = 2000.0;
constexpr double kScenePlane = -10.0;
constexpr GLfloat kGrey = 0.4f;
constexpr unsigned char kTextureAlpha = 128;

struct Vertex {
    double x, y;
};

// The shapes in the plane z = 0, in the arm's length unit.
constexpr double kStripHalfWidth = 3.32;
constexpr double kStripThickness = 0.32;
constexpr Vertex kBasePlate[] = {{-0.4, -0.04}, {0.4, -0.04}, {0.4, -0.2}, {-0.4, -0.2}};
// Each link is a bar 0.08 wide, centred on its axis, from its joint.
constexpr double kLinkHalfWidth = 0.04;
// Obstacles lie just behind the links, so that a link over one shows.
constexpr double kObstacleDepth = -0.01;
// Corners of the polygon that draws a disc: round at the view's size.
constexpr int kDiscCorners = 96;

void GreyPolygon(const Vertex (&vertices)[4])
{
    glBegin(GL_POLYGON);
    glColor3f(kGrey, kGrey, kGrey);
    for (const Vertex& v : vertices)
        glVertex2d(v.x, v.y);
    glEnd();
}

void Link(double length, bool feasible)
{
    const Vertex bar[] = {
        {0, -kLinkHalfWidth}, {0, kLinkHalfWidth}, {length, kLinkHalfWidth}, {length, -kLinkHalfWidth}};
    glBegin(GL_POLYGON);
    if (feasible)
        glColor3f(1, 0, 0);
    else
        glColor3f(0, 0, 1);
    for (const Vertex& v : bar)
        glVertex2d(v.x, v.y);
    glEnd();
}

void Obstacle(const armscene::Obstacle& o)
{
    glBegin(GL_POLYGON);
    glColor3f(kGrey, kGrey, kGrey);
    if (o.kind == armscene::Obstacle::Kind::Disc) {
        for (int k = 0; k < kDiscCorners; ++k) {
            const double t = 2 * kPi * k / kDiscCorners;
            glVertex3d(o.centre.x + o.radius * std::cos(t), o.centre.y + o.radius * std::sin(t), kObstacleDepth);
        }
    } else {
        for (const armscene::Point& p : o.Corners())
            glVertex3d(p.x, p.y, kObstacleDepth);
    }
    glEnd();
}

}  // namespace

void TForm1::OpenGLPanel1Init(TObject* /*Sender*/)
{
    const int w = OpenGLPanel1->Width();
    const int h = OpenGLPanel1->Height();
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double aspect = h == 0 ? static_cast<double>(w) : static_cast<double>(w) / h;
    gluPerspective(kFieldOfView, aspect, kNearPlane, kFarPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glClearColor(1, 1, 1, 1);

    std::unique_ptr<BMPTexture> texture(OpenGLPanel1->LoadBMPTexture("red.bmp", true));
    if (texture) {
        if (texture->components == 4) {
            const std::size_t count =
                static_cast<std::size_t>(texture->width) * static_cast<std::size_t>(texture->height);
            for (std::size_t i = 0; i < count; ++i)
                texture->pixels[4 * i + 3] = kTextureAlpha;
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
        glTexImage2D(GL_TEXTURE_2D, 0, texture->components, texture->width, texture->height, 0, texture->format,
                     texture->type, texture->pixels);
        texture.reset();
    }
    glEnable(GL_TEXTURE_2D);
}

void TForm1::OpenGLPanel1Paint(TObject* /*Sender*/)
{
    const bool linkFeasible = feasible == tribool(true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glTranslated(0, 0, kScenePlane);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (scene.ceilingEnabled) {
        const double c = ceiling;
        const Vertex strip[] = {{-kStripHalfWidth, c},
                                {kStripHalfWidth, c},
                                {kStripHalfWidth, c + kStripThickness},
                                {-kStripHalfWidth, c + kStripThickness}};
        GreyPolygon(strip);
    }
    GreyPolygon(kBasePlate);
    for (const armscene::Obstacle& o : scene.obstacles)
        Obstacle(o);

    glPushMatrix();
    glRotatef(static_cast<GLfloat>(alpha), 0, 0, 1);
    Link(scene.firstLink, linkFeasible);
    glPopMatrix();

    glPushMatrix();
    using A = armscene::PointArithmetic;
    const auto links = armscene::Links(A{}, scene, Radians(alpha), Radians(beta));
    glTranslated(links.second.from.x, links.second.from.y, 0);
    glRotatef(static_cast<GLfloat>(alpha + beta), 0, 0, 1);
    Link(scene.secondLink, linkFeasible);
    glPopMatrix();

    glPopMatrix();
}

armscene::Point TForm1::ScenePointAt(int X, int Y) const
{
    // The view looks down the z axis at the plane z = kScenePlane through a
    // perspective of kFieldOfView vertically; the arm's plane fills it.
    const double w = OpenGLPanel1->Width(), h = OpenGLPanel1->Height();
    const double halfHeight = -kScenePlane * std::tan(Radians(kFieldOfView / 2));
    const double halfWidth = h == 0 ? halfHeight * w : halfHeight * w / h;
    const double nx = (X + 0.5) / w * 2 - 1;
    const double ny = 1 - (Y + 0.5) / h * 2;
    return {nx * halfWidth, ny * halfHeight};
}
