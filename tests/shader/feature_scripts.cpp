#include "tests/shader/feature_scripts.h"

#include "client/logo/logo_scripts.h"

namespace shader_test {

namespace {

std::string Technique(const std::string& format, const std::string& defines, const std::string& pass0) {
  return "[TECHNIQUE]\nT\n[VERTEXFORMAT]\n" + format + "\n[DEFINES]\n" + defines + "\n[PASS0]\n" + pass0 + "\n[END]\n";
}

const char* const kDefines =
    "MATRIX W;\nMATRIX M[2];\nVECTOR v[3];\nVECTOR a;\nVECTOR b;\nDWORD d;\nCONST k=0.5,2,3,4;\n";

}  // namespace

std::vector<FeatureScript> FeatureScripts() {
  return {
      {"logo sphere map", kLogoSphereMapScript},
      {"logo glow", kLogoGlowScript},
      {"arrays and computed indices",
       Technique("XYZ NORMAL TEX0", kDefines,
                 "[POSITION]\np=iPos*4M[1];\noPos=p*4W;\n"
                 "[DIFFUSE]\nx=v[2];\nx=x+v[a];\noDiffuse=x;\n"
                 "[MAPPING0]\noTexture0=iTexture0*4M[d];\n")},
      {"operators",
       Technique("XYZ NORMAL TEX0", kDefines,
                 "[POSITION]\noPos=iPos*4W;\n"
                 "[DIFFUSE]\nta=a;\ntb=b;\nx=ta-b+k;\ny=(ta+b)*k;\nz=ta*b/k;\nz=z+ta/tb*k;\n"
                 "n=ta|b;\nc=ta^b;\nc=c^ta;\nq=-ta*b+-x;\noDiffuse=x+y+z+n+c+q;\n"
                 "[MAPPING0]\noTexture0=iNorm*3W;\noTexture0.w=SCALAR_ONE;\n"
                 "[MAPPING1]\noTexture1.x=k.x+k.y*ta.z;\noTexture1.y=SCALAR_HALF+tb.x;\noTexture1.zw=SCALAR_PI;\n")},
      {"vector built-ins",
       Technique("XYZ NORMAL TEX0", kDefines,
                 "[POSITION]\noPos=iPos*4W;\n"
                 "[DIFFUSE]\nta=a;\nx=rsq(ta|ta);\ny=normalise(ta);\nz=norme(ta);\nz=z*inv(ta+b);\n"
                 "y=y+rcp(b)+lit(ta)+log2(b);\ny=y+exp2(ta)+abs(b-ta);\n"
                 "w=tgt(ta,b)+max(ta,b);\nw=w+min(ta+b,b)+equation(ta,b);\nw=w+plane(x,b);\n"
                 "s=sge(ta,b)+slt(ta+b,x*b);\ns=s+sge(ta+b,y+z);\noDiffuse=x+y+z+w+s;\n"
                 "[SPECULAR]\noSpecular=mul(ta,b)+dot(ta,b);\n")},
      {"series built-ins",
       Technique("XYZ NORMAL TEX0", kDefines,
                 "[POSITION]\noPos=iPos*4W;\n"
                 "[DIFFUSE]\nt=a;\nx=sin(t);\nx.y=cos(t.x);\ny=tan(t);\noDiffuse=x+y;\n"
                 "[MAPPING0]\ny=asin(t);\ny=y+acos(t);\ny=y+atan(t);\noTexture0=y;\n"
                 "[MAPPING1]\nf=floor(t);\nf.y=floor(t.z);\noTexture1=f;\noTexture2=sin(t);\n")},
      {"blend and morph inputs",
       Technique("XYZ NORMAL DIFFUSE SPECULAR TEX0 TEX1 TEX2 BLEND", kDefines,
                 "[POSITION]\np=interpolation(iPos,iPos,a,b,W);\noPos=p;\n"
                 "[DIFFUSE]\noDiffuse=iDiffuse;\n[SPECULAR]\noSpecular=iSpecular;\n"
                 "[MAPPING0]\noTexture0=normal_interpolation(iNorm,iNorm,a,b,W);\n"
                 "[MAPPING1]\noTexture1=iTexture1;\n[MAPPING2]\noTexture2=iTexture2;\n"
                 "[MAPPING3]\nw=iWeights;\noTexture3=w+iWIndices;\n[MAPPING4]\noTexture4=iNorm;\n")},
      {"morph format",
       Technique("XYZ NORMAL TEX0 MORPH", kDefines,
                 "[POSITION]\np=interpolation(iPos,iPos2,a,b,W);\noPos=p;\n"
                 "[MAPPING0]\noTexture0=normal_interpolation(iNorm,iNorm2,a,b,W);\n")},
      {"if and else",
       Technique("XYZ NORMAL TEX0", kDefines,
                 "[POSITION]\noPos=iPos*4W;\n"
                 "[DIFFUSE]\nx=a;\ny=b;\nw=x;\nif(x>y){z=x;w=y;}else{z=y;}\nif(x<y){z=z+x;}\noDiffuse=z+w;\n")},
      {"macros",
       "[TECHNIQUE]\nT\n[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nMATRIX W;\nVECTOR a;\nVECTOR b;\n"
       "[MACROS]\nnorm(v)\n{\nr=v*rsq(v|v);\nr\n}\nsquare(v)\n{\nq=v*v;\n}\n"
       "[PASS0]\n[POSITION]\noPos=iPos*4W;\n"
       "[DIFFUSE]\nx=a;\ny=norm(x);\nz=norm(x+b)*square(y);\noDiffuse=z;\n[END]\n"},
      {"pixel shader",
       "[TECHNIQUE]\nT\n[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nMATRIX W;\nVECTOR a;\nTEXTURE tex;\n"
       "PSCONST k=0.5,0.25,1,1;\nPSCONST m=1,0,0,1;\n[PASS0]\n[POSITION]\noPos=iPos*4W;\n[DIFFUSE]\noDiffuse=a;\n"
       "[MAPPING0]\noTexture0=iTexture0;\n[MAPPING1]\noTexture1=iNorm;\n"
       "[SHADER]\nt=coord(Tex1);\nu=sample(0,Tex0);\nt=sample(1,t);\nOut=mul_x2(t,u);\n"
       "Out=lerp_sat(k,Out,1-Diffuse);\nv=dotbx2(Out,u);\nOut=Out+v*m-dot(Out,u);\n"
       "[RENDER_STATE]\nTexture[0] tex\nTexture[1] tex\n[END]\n"},
      {"two passes and inheritance",
       "[TECHNIQUE]\nT\n[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nMATRIX W;\nVECTOR a;\n"
       "[PASS0]\n[POSITION]\noPos=iPos*4W;\n[DIFFUSE]\noDiffuse=a;\n"
       "[PASS1]\n[DIFFUSE]\nx=a;\noDiffuse=x*x;\n[END]\n"},
  };
}

}  // namespace shader_test
