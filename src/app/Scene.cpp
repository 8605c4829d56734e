// The working-space view: the ceiling as a grey strip, the base plate and
// the arm's two links, red when the picked configuration is feasible and
// blue otherwise. Both handlers run inside the panel's events, with its
// rendering context current.
#include "Unit1.h"

#include "Arm.h"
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
// The plate's top edge, at -0.04, meets the lower edge of a first link lying at angle 0.
constexpr Vertex kBasePlate[] = {{-0.4, -0.04}, {0.4, -0.04}, {0.4, -0.2}, {-0.4, -0.2}};
// Each link is a bar 0.08 wide, centred on its axis, from its joint.
constexpr double kLinkHalfWidth = 0.04;
// The joint is at the origin, so a plain glRotatef turns the bar about its joint.
constexpr Vertex kFirstLinkBar[] = {
    {0, -kLinkHalfWidth}, {0, kLinkHalfWidth}, {kFirstLink, kLinkHalfWidth}, {kFirstLink, -kLinkHalfWidth}};
constexpr Vertex kSecondLinkBar[] = {
    {0, -kLinkHalfWidth}, {0, kLinkHalfWidth}, {kSecondLink, kLinkHalfWidth}, {kSecondLink, -kLinkHalfWidth}};

void GreyPolygon(const Vertex (&vertices)[4])
{
    glBegin(GL_POLYGON);
    glColor3f(kGrey, kGrey, kGrey);
    for (const Vertex& v : vertices)
        glVertex2d(v.x, v.y);
    glEnd();
}

void Link(const Vertex (&vertices)[4], bool feasible)
{
    glBegin(GL_POLYGON);
    if (feasible)
        glColor3f(1, 0, 0);
    else
        glColor3f(0, 0, 1);
    for (const Vertex& v : vertices)
        glVertex2d(v.x, v.y);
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
    // A panel of zero height would divide by zero, so its width alone serves as the aspect.
    const double aspect = h == 0 ? static_cast<double>(w) : static_cast<double>(w) / h;
    gluPerspective(kFieldOfView, aspect, kNearPlane, kFarPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glClearColor(1, 1, 1, 1);

    // Without a texture the upload is skipped and the rest of the setup still holds.
    std::unique_ptr<BMPTexture> texture(OpenGLPanel1->LoadBMPTexture("red.bmp", true));
    if (texture) {
        if (texture->components == 4) {
            const std::size_t count =
                static_cast<std::size_t>(texture->width) * static_cast<std::size_t>(texture->height);
            // The fourth byte of each pixel is its alpha, so pixel 2 has it at index 11. Images
            // with another number of components are left as loaded.
            for (std::size_t i = 0; i < count; ++i)
                texture->pixels[4 * i + 3] = kTextureAlpha;
        }
        // Rows are read with no padding between them. Under OpenGL's default alignment of 4, a row
        // of five 3-byte pixels would be taken as 16 bytes instead of 15, and the image would
        // shear.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // OpenGL's default minifying filter expects mipmaps, and only level 0 is uploaded, so the
        // filter must be one that does without them.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
        glTexImage2D(GL_TEXTURE_2D, 0, texture->components, texture->width, texture->height, 0, texture->format,
                     texture->type, texture->pixels);
        // glTexImage2D has copied the pixels by now, so they can be released.
        texture.reset();
    }
    glEnable(GL_TEXTURE_2D);
}

void TForm1::OpenGLPanel1Paint(TObject* /*Sender*/)
{
    // An undecided verdict counts as not feasible here, so the arm is blue then too.
    const bool linkFeasible = feasible == tribool(true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    // Ten units from the eye lies between the near and far planes, and the 45 degree field shows
    // heights there from about -4.14 to 4.14.
    glTranslated(0, 0, kScenePlane);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const double c = ceiling;
    // The strip's lower edge is the ceiling itself and its thickness goes upward: a ceiling of 1.5
    // gives a strip from 1.5 to 1.82.
    const Vertex strip[] = {{-kStripHalfWidth, c},
                            {kStripHalfWidth, c},
                            {kStripHalfWidth, c + kStripThickness},
                            {-kStripHalfWidth, c + kStripThickness}};
    GreyPolygon(strip);
    GreyPolygon(kBasePlate);

    glPushMatrix();
    glRotatef(static_cast<GLfloat>(alpha), 0, 0, 1);
    Link(kFirstLinkBar, linkFeasible);
    glPopMatrix();

    glPushMatrix();
    const double a = Radians(alpha);
    // The second bar is turned about its own joint first, then moved to the elbow, since the
    // transform given last applies first. Its angle is relative to the first link, so alpha 30 and
    // beta -10 draw it at 20 degrees.
    glTranslated(kFirstLink * std::cos(a), kFirstLink * std::sin(a), 0);
    glRotatef(static_cast<GLfloat>(alpha + beta), 0, 0, 1);
    Link(kSecondLinkBar, linkFeasible);
    glPopMatrix();

    // Undoes the move to the scene plane; left on the stack, it would add up from one paint to the
    // next.
    glPopMatrix();
}
